#!/usr/bin/env bash
# Builds Quillmere and runs the game. Without a display, it runs the game under Xvfb,
# saves a snapshot of the window and quits.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target quillmere quillmere_resources

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec build/bin/quillmere "$@"
fi

snapshot="$PWD/build/quillmere-snapshot.png"
rm -f "$snapshot"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  build/bin/quillmere -ShellDelay 2 -ShellSnapshot "$snapshot" -ShellQuit yes "$@"
if [[ -s "$snapshot" ]]; then
  echo "No display here: the game ran under Xvfb. Its picture is at $snapshot"
else
  echo "No display here, and the game under Xvfb saved no picture." >&2
  exit 1
fi
