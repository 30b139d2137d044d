#!/usr/bin/env bash
# Installs the Debian 12 packages Quillmere needs, only those that are missing.
#   install-deps.sh run    what building and running the game needs
#   install-deps.sh test   that, plus what every test needs
#   install-deps.sh bench  that, plus what the benchmarks of bench/ need
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  libwebkitgtk-6.0-dev libgtk-4-dev libegl-dev nlohmann-json3-dev
  libcurl4-openssl-dev libsodium-dev libarchive-dev
  # At run time WebKitGTK sandboxes its web process and renders through Mesa.
  bubblewrap xdg-dbus-proxy libgl1-mesa-dri
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  shared-mime-info fonts-dejavu-core ca-certificates
  # The icon's PNG sizes are drawn from its SVG at build time.
  librsvg2-bin
  # The shell's texts in the player's language: msgfmt builds the catalogues.
  gettext
  # A machine without a display runs the game under Xvfb, on a session bus of its own (with
  # the accessibility bus GTK asks it for).
  xvfb xauth dbus-daemon at-spi2-core
)
test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # clang with libc++ builds the core as the other desktop platforms do; libFuzzer runs there.
  clang libclang-rt-14-dev libc++-dev libc++abi-dev
  python3 xdotool x11-utils x11-apps openssl
  # A headless Wayland compositor, its message tool and a virtual keyboard, for the Wayland runs.
  sway wtype
  # One compiler cache shared by the test command's configurations.
  ccache
  # A private session bus, for the single-instance tests; gdbus reads the menu bar GTK
  # publishes on it, and activates a menu action over it as another program would.
  dbus-daemon libglib2.0-bin
  # The accessibility bus and a screen reader's view of it, for the accessibility tests.
  at-spi2-core python3-pyatspi
  # Debian's screen reader and its speech server, for the test that plays a match by ear.
  orca speech-dispatcher
  # Checking the desktop entry, the metainfo, the manual page and the Debian package.
  desktop-file-utils appstream lintian dpkg-dev file man-db groff-base
  # The translated runs make their locales with localedef from these sources.
  locales
  # The form gates: the layout and lint of the C++, the scripts and the Python.
  clang-format clang-tidy shellcheck flake8
  # hardening-check, on the programs every build makes.
  devscripts
  # TypeScript, from the npm registry, checks the page module's type declarations.
  nodejs
  # A window manager on the test display, for the full-screen tests.
  openbox
)

# The soak benchmark draws its plot with gnuplot; no test needs it.
bench_packages=(gnuplot-nox)

packages=("${run_packages[@]}")
if [[ "${1:-run}" == test || "${1:-run}" == bench ]]; then
  packages+=("${test_packages[@]}")
fi
if [[ "${1:-run}" == bench ]]; then
  packages+=("${bench_packages[@]}")
fi

# Debian's nodejs comes without npm, which NodeSource's nodejs carries; either will do.
if [[ "${1:-run}" == test ]] && ! command -v npm >/dev/null; then
  packages+=(npm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
