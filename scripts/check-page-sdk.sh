#!/usr/bin/env bash
# Checks the page module's type declarations (sdk/page/quillmere-page.d.ts) with TypeScript's
# compiler: tests/sdk/typed-game.ts, a game's ordinary use of the module, must compile; every line
# of tests/sdk/misuse.ts is a mistake the declarations must refuse, and the file must not compile
# once its @ts-expect-error marks are taken away. TypeScript comes from the npm registry, at one
# pinned version, into build-sdk/ (kept between runs).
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
