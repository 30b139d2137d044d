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
#   release.sh GAME_FOLDER KEY_FILE OUT_DIR [NOTES_FILE]
#       Builds the version info.json names and puts the archive and feed.json in OUT_DIR.
#       NOTES_FILE holds the release notes shown to players (plain text).
#
#   QM_RELEASE_BUILD=DIR   the build folder (default build-ship-<command>)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

fail() {
  echo "release.sh: $*" >&2
  exit 1
}
usage() {
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# The signing tool is built with the engine; a build folder of its own keeps it apart from any
# game's build.
sign_tool() {
  local tools=$here/build-ship-tools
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

[[ $# -eq 3 || $# -eq 4 ]] || usage
game=$(realpath "$1")
key=$2
out=$3
notes_file=${4:-}
[[ -f $game/info.json ]] || fail "$game is no game folder (it has no info.json)"
[[ -f $key ]] || fail "$key: no such key file (make one with: release.sh key $key)"
inside "$key" "$game" && fail "$key lies inside the game folder; keep the private key out of it"
inside "$key" "$here" && fail "$key lies inside the repository; keep the private key elsewhere"

# The game folder's own checks first: a folder that breaks a rule says so here, before a build.
cmake -DQM_GAME="$game" -P "$here/cmake/GameFolder.cmake"

read_info() {  # an entry of info.json, or nothing
  python3 -c 'import json, sys; value = json.load(open(sys.argv[1])).get(sys.argv[2], ""); print(value if isinstance(value, str) else "")' \
    "$game/info.json" "$1"
}
application_id=$(read_info ApplicationId)
name=$(read_info Name)
display_version=$(read_info DisplayVersion)
build_version=$(read_info BuildVersion)
feed_url=$(read_info UpdateFeedURL)
public_key=$(read_info UpdatePublicKey)
[[ $feed_url == https://*/feed.json ]] ||
  fail "$game/info.json: \"UpdateFeedURL\" must be the https address of feed.json, where the feed is published"
tool=$(sign_tool)
[[ $public_key == "$("$tool" public-key "$key")" ]] ||
  fail "$game/info.json: \"UpdatePublicKey\" is not the public key of $key (release.sh key prints it)"
# Every file is published beside the feed.
base_url=${feed_url%/feed.json}

program=$(echo "$name" | tr '[:upper:]' '[:lower:]' | sed 's/[ _]\{1,\}/-/g')
platform=linux-$(uname -m)
build=${QM_RELEASE_BUILD:-$here/build-ship-$program}
stage=$build/stage
archive_name=$program-$display_version-$platform.tar.gz

echo "Building $name $display_version (build $build_version) from $game"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_GAME="$game" \
  -DQM_BUILD_TESTS=OFF -DQM_BUILD_E2E_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build"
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
