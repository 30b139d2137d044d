#!/usr/bin/env bash
# Releases a game as an update for the installations that have no package manager (a folder
# install): builds it from its game folder, packs the application folder into an archive, writes
# and signs the feed, and says what to upload where. docs/shipping-a-game.md walks through it.
#
#   release.sh key KEY_FILE
#       Once: makes the private signing key (never overwriting one) and prints the two entries
#       the game folder's info.json needs. Keep KEY_FILE out of the game folder and out of every
#       repository: whoever holds it can publish builds every installation accepts.
#   release.sh public-key KEY_FILE
#       Prints the key's public half again, for info.json's "UpdatePublicKey".
#   release.sh build GAME_FOLDER
#       Builds the game's own program as a release builds it, for running the page from its
#       folder while writing it (--web-folder), and prints the program's path.
#   release.sh GAME_FOLDER KEY_FILE OUT_DIR [NOTES_FILE]
#       Builds the version info.json names and puts the archive and feed.json in OUT_DIR.
#       NOTES_FILE holds the release notes shown to players (plain text, paragraphs separated
#       by empty lines); they also go into the build's changelog and metainfo.
#   release.sh resign KEY_FILE OUT_DIR
#       Signs OUT_DIR/feed.json again, valid for another 30 days, with a higher serial and the
#       same builds: a feed must be published again before it expires.
#
#   QM_RELEASE_BUILD=DIR   the build folder (default ~/.cache/quillmere-release/<command>,
#                          under $XDG_CACHE_HOME when it is set: never inside the repository)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# What the releases build is kept out of the repository and out of the game folder.
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillmere-release

fail() {
  echo "release.sh: $*" >&2
  exit 1
}
usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# The signing tool is built with the engine; a build folder of its own keeps it apart from any
# game's build.
sign_tool() {
  local tools=$cache/tools
  local tool=$tools/src/updates/engine/quillmere-sign-feed
  if [[ ! -x $tool ]]; then
    cmake -S "$here" -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_APP=OFF >/dev/null
    cmake --build "$tools" --target quillmere-sign-feed >/dev/null
  fi
  echo "$tool"
}

# Whether a path lies inside a folder (both resolved).
inside() {
  local path folder
  path=$(realpath -m "$1")
  folder=$(realpath -m "$2")
  [[ $path == "$folder" || $path == "$folder"/* ]]
}

if [[ ${1:-} == public-key ]]; then
  [[ $# -eq 2 ]] || usage
  exec "$(sign_tool)" public-key "$2"
fi

if [[ ${1:-} == key ]]; then
  [[ $# -eq 2 ]] || usage
  key=$2
  inside "$key" "$here" && fail "$key lies inside the repository; keep the private key elsewhere"
  mkdir -p "$(dirname "$key")"
  public=$("$(sign_tool)" generate-key "$key")
  echo "Made the private key $key (keep it secret, and keep a copy somewhere safe)."
  echo "Put these two entries in the game folder's info.json:"
  echo "  \"UpdateFeedURL\": \"https://<your site>/<path>/feed.json\","
  echo "  \"UpdatePublicKey\": \"$public\""
  exit 0
fi

if [[ ${1:-} == resign ]]; then
  [[ $# -eq 3 ]] || usage
  key=$2
  feed=$3/feed.json
  [[ -f $key ]] || fail "$key: no such key file"
  [[ -f $feed ]] || fail "$feed: no feed to sign again (release.sh GAME_FOLDER KEY_FILE OUT_DIR makes one)"
  tool=$(sign_tool)
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  python3 - "$feed" "$work/signed.json" <<'PYTHON' || fail "$feed is no signed feed"
import base64, json, sys
envelope = json.load(open(sys.argv[1]))
with open(sys.argv[2], "wb") as target:
    target.write(base64.b64decode(envelope["payload"], validate=True))
PYTHON
  # Ed25519 signatures are deterministic: signing the same bytes with the same key gives the
  # same signature. So a feed changed since, or signed with another key, is not signed again.
  "$tool" sign "$key" "$work/signed.json" 2>/dev/null >"$work/check.json" ||
    fail "$feed: its payload is no longer one the application accepts"
  python3 - "$feed" "$work/check.json" <<'PYTHON' ||
import json, sys
sys.exit(0 if json.load(open(sys.argv[1]))["signature"] == json.load(open(sys.argv[2]))["signature"] else 1)
PYTHON
    fail "$feed was not signed with $key, or was changed since it was signed"
  # The serial only ever grows, also within the second of the last signing.
  python3 - "$work/signed.json" "$work/payload.json" <<'PYTHON'
import json, sys, time
payload = json.load(open(sys.argv[1]))
now = int(time.time())
payload["serial"] = max(now, int(payload["serial"]) + 1)
payload["expires"] = now + 30 * 86400
with open(sys.argv[2], "w") as target:
    json.dump(payload, target, indent=2)
    target.write("\n")
PYTHON
  "$tool" sign "$key" "$work/payload.json" >"$work/feed.json"
  cp "$work/payload.json" "$3/payload.json"
  mv "$work/feed.json" "$feed"
  echo "Signed $feed again: valid for 30 days. Upload it to the same place as before."
  exit 0
fi

building_only=0
if [[ ${1:-} == build ]]; then
  [[ $# -eq 2 ]] || usage
  building_only=1
  game=$(realpath "$2")
  [[ -f $game/info.json ]] || fail "$game is no game folder (it has no info.json)"
else
  [[ $# -eq 3 || $# -eq 4 ]] || usage
  game=$(realpath "$1")
  key=$2
  out=$3
  notes_file=${4:-}
  [[ -f $game/info.json ]] || fail "$game is no game folder (it has no info.json)"
  [[ -f $key ]] || fail "$key: no such key file (make one with: release.sh key $key)"
  inside "$key" "$game" && fail "$key lies inside the game folder; keep the private key out of it"
  inside "$key" "$here" && fail "$key lies inside the repository; keep the private key elsewhere"
  if [[ -n $notes_file ]]; then
    [[ -f $notes_file ]] || fail "$notes_file: no such notes file"
    notes_file=$(realpath "$notes_file")
  fi
fi

# The game folder's own checks first: a folder that breaks a rule says so here, before a build.
cmake -DQM_GAME="$game" -P "$here/cmake/GameFolder.cmake" >&2

read_info() {  # an entry of info.json, or nothing
  python3 -c 'import json, sys; value = json.load(open(sys.argv[1])).get(sys.argv[2], ""); print(value if isinstance(value, str) else "")' \
    "$game/info.json" "$1"
}
application_id=$(read_info ApplicationId)
name=$(read_info Name)
display_version=$(read_info DisplayVersion)
build_version=$(read_info BuildVersion)
program=$(echo "$name" | tr '[:upper:]' '[:lower:]' | sed 's/[ _]\{1,\}/-/g')
build=${QM_RELEASE_BUILD:-$cache/$program}

# The release's build: the notes (or none) are given each time, so a build keeps no notes of an
# earlier release.
build_game() {
  echo "Building $name $display_version (build $build_version) from $game in $build" >&2
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_GAME="$game" \
    -DQM_RELEASE_NOTES="${notes_file:-}" \
    -DQM_BUILD_TESTS=OFF -DQM_BUILD_E2E_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" >&2
}

if ((building_only)); then
  build_game
  echo "$build/bin/$program"
  exit 0
fi

feed_url=$(read_info UpdateFeedURL)
public_key=$(read_info UpdatePublicKey)
[[ $feed_url == https://*/feed.json ]] ||
  fail "$game/info.json: \"UpdateFeedURL\" must be the https address of feed.json, where the feed is published"
tool=$(sign_tool)
[[ $public_key == "$("$tool" public-key "$key")" ]] ||
  fail "$game/info.json: \"UpdatePublicKey\" is not the public key of $key (release.sh key prints it)"
# Every file is published beside the feed.
base_url=${feed_url%/feed.json}

platform=linux-$(uname -m)
stage=$build/stage
archive_name=$program-$display_version-$platform.tar.gz

build_game
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null

mkdir -p "$out"
out=$(realpath "$out")
# The archive holds the application folder's contents as `cmake --install` lays them out, owned
# by nobody in particular, in a stable order.
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner -czf "$out/$archive_name" .
size=$(stat -c %s "$out/$archive_name")
sha256=$(sha256sum "$out/$archive_name" | cut -d' ' -f1)

notes="$name $display_version."
if [[ -n $notes_file ]]; then
  notes=$(cat "$notes_file")
fi
# The serial only ever grows: an installation refuses a feed older than one it has seen. The
# time in seconds grows between releases. A feed is valid for 30 days and must be published
# again before then.
python3 - "$out/payload.json" "$application_id" "$build_version" "$display_version" "$platform" \
  "$notes" "$base_url/$archive_name" "$size" "$sha256" <<'PYTHON'
import json, sys, time
path, application_id, build, display, platform, notes, url, size, sha256 = sys.argv[1:]
now = int(time.time())
payload = {"schema": 1, "applicationId": application_id, "serial": now,
           "expires": now + 30 * 86400,
           "items": [{"buildVersion": build, "displayVersion": display, "platform": platform,
                      "notes": notes, "url": url, "size": int(size), "sha256": sha256}]}
with open(path, "w") as target:
    json.dump(payload, target, indent=2)
    target.write("\n")
PYTHON
"$tool" sign "$key" "$out/payload.json" >"$out/feed.json"

echo
echo "Released $name $display_version (build $build_version). Upload both files to $base_url/:"
echo "  $out/$archive_name  ($size bytes)"
echo "  $out/feed.json      (the signed feed; valid for 30 days)"
echo "Upload the archive first: a feed that names a missing archive fails every player's update."
