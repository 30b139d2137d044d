#!/usr/bin/env bash
# Checks the page module's type declarations (sdk/page/quillmere-page.d.ts) with TypeScript's
# compiler: tests/sdk/typed-game.ts, a game's ordinary use of the module, must compile; every line
# of tests/sdk/misuse.ts is a mistake the declarations must refuse, and the file must not compile
# once its @ts-expect-error marks are taken away. The command types the build writes from a
# game's menus.json must be, for Quillmere, the module's own; and the example game's page
# (docs/example/web/example.js) must compile against the example's, which refuse the mistakes
# of tests/sdk/example-misuse.ts. TypeScript comes from the npm registry, at one pinned version,
# into build-sdk/ (kept between runs).
set -euo pipefail
cd "$(dirname "$0")/.."

typescript_version=5.9.3
tools=build-sdk
tsc="$tools/node_modules/.bin/tsc"
if [[ ! -x "$tsc" ]] || [[ "$("$tsc" --version)" != "Version $typescript_version" ]]; then
    mkdir -p "$tools"
    npm install --prefix "$tools" --no-audit --no-fund --no-save --silent \
        "typescript@$typescript_version"
fi

check() {  # a name, then the files to compile together with the declarations
    local name=$1
    shift
    local config="$tools/tsconfig-$name.json"
    python3 - "$config" "$@" <<'PYTHON'
import json, os, sys
config, files = sys.argv[1], sys.argv[2:]
base = os.path.relpath("tests/sdk/tsconfig.json", os.path.dirname(config))
json.dump({"extends": base, "files": [os.path.relpath(f, os.path.dirname(config)) for f in files]},
          open(config, "w"))
PYTHON
    "$tsc" -p "$config"
}

check typed-game tests/sdk/typed-game.ts
echo "page module: the typed game compiles"
check misuse tests/sdk/misuse.ts
echo "page module: each marked mistake is refused"
sed 's|// @ts-expect-error.*||' tests/sdk/misuse.ts > "$tools/misuse-unmarked.ts"
if check misuse-unmarked "$tools/misuse-unmarked.ts" >"$tools/misuse-unmarked.log" 2>&1; then
    echo "page module: the mistakes compiled once unmarked" >&2
    exit 1
fi
echo "page module: the mistakes, unmarked, do not compile ($(grep -c 'error TS' "$tools/misuse-unmarked.log") errors)"

# The command types the build writes, made the same way here without a build.
menu_types() {  # a game folder, the file to write
    cmake -DQM_GAME="$1" -DQM_MENU_TYPES="$2" -P cmake/GameFolder.cmake
}
menu_types games/quillmere "$tools/quillmere/menu-commands.d.ts"
python3 - "$tools/tsconfig-game-types.json" <<'PYTHON'
import json, os, sys
config = sys.argv[1]
here = os.path.dirname(config)
json.dump({"extends": os.path.relpath("tests/sdk/tsconfig.json", here),
           "compilerOptions": {"paths": {
               "quillmere-page": ["./" + os.path.relpath("sdk/page/quillmere-page.d.ts", here)],
               "game-menus": ["./quillmere/menu-commands.d.ts"]}},
           "files": [os.path.relpath("tests/sdk/game-types.ts", here)]}, open(config, "w"))
PYTHON
"$tsc" -p "$tools/tsconfig-game-types.json"
echo "page module: Quillmere's menus give the module's own command types"

# The example game's page, as a TypeScript game ships it: the module's declarations and the
# game's command types beside the module.
example="$tools/example"
rm -rf "$example"
mkdir -p "$example"
cp docs/example/web/example.js sdk/page/quillmere-page.d.ts tests/sdk/example-misuse.ts "$example/"
menu_types docs/example "$example/menu-commands.d.ts"
python3 - "$example/tsconfig.json" <<'PYTHON'
import json, sys
json.dump({"compilerOptions": {"target": "ES2020", "module": "ES2020", "moduleResolution": "bundler",
                               "strict": True, "noEmit": True, "lib": ["ES2020", "DOM"],
                               "allowJs": True, "checkJs": True},
           "files": ["example.js", "example-misuse.ts"]}, open(sys.argv[1], "w"))
PYTHON
"$tsc" -p "$example/tsconfig.json"
echo "page module: the example's page compiles against its own menus' commands, which refuse its mistakes"
