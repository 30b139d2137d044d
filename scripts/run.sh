#!/usr/bin/env bash
# Builds Quillmere and runs the game. Without a display, it runs the game under Xvfb,
# saves a snapshot of the window and quits.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake -S . -B build -G Ninja >/dev/null
# Everything a plain build makes, so a later `cmake --install build --prefix DIR` finds it all.
cmake --build build

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec build/bin/quillmere "$@"
fi

snapshot="$PWD/build/quillmere-snapshot.png"
rm -f "$snapshot"
# A session bus of its own (its messages go to the system log), so GTK and GIO find the buses
# they look for and the run prints only the game's own lines. It ends with the run.
bus=$(dbus-daemon --session --syslog-only --fork --print-address=1 --print-pid=1)
trap 'kill "$(sed -n 2p <<<"$bus")" 2>/dev/null || true' EXIT
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 <<<"$bus") xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  build/bin/quillmere -ShellDelay 2 -ShellSnapshot "$snapshot" -ShellQuit yes "$@"
if [[ -s "$snapshot" ]]; then
  echo "No display here: the game ran under Xvfb. Its picture is at $snapshot"
else
  echo "No display here, and the game under Xvfb saved no picture." >&2
  exit 1
fi
