#!/usr/bin/env bash
# Builds the Debian package and checks it on this machine: its contents, lintian, the desktop
# entry and metainfo validators, an install with apt, a run of the installed program without a
# display, and a purge that leaves the machine as it was. It installs and removes packages, so
# it runs as root (through sudo when started by someone else). It asks nothing and prints one
# summary line per check; any failed check makes it exit with status 1.
#
#   check-package.sh [CMAKE_OPTION…]   more options for the package's build (the test command
#                                       adds its tests and warnings as errors, and runs them)
#   QM_PACKAGE_BUILD=DIR                the build folder (default build-package)
#   QM_PACKAGE_GAMES="DIR …"            more game folders, each packed and checked the same way
#                                       in a build folder of its own (build-package-<command>);
#                                       all the packages are then installed together, run side by
#                                       side, and purged together
#   check-package.sh --help             prints this
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == --help || ${1:-} == -h ]]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  exec sudo --non-interactive \
    --preserve-env=QM_PACKAGE_BUILD,QM_PACKAGE_GAMES,CMAKE_CXX_COMPILER_LAUNCHER,CCACHE_DIR,CCACHE_BASEDIR,CCACHE_NOHASHDIR \
    -- "$0" "$@"
fi

build=${QM_PACKAGE_BUILD:-build-package}
read -r -a more_games <<<"${QM_PACKAGE_GAMES:-}"
export DEBIAN_FRONTEND=noninteractive

# ---- what the checks need ----
scripts/install-deps.sh run
tools=(lintian desktop-file-utils appstream dpkg-dev librsvg2-bin xvfb xauth file dbus-daemon)
missing=()
for package in "${tools[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "Installing what the checks need: ${missing[*]}"
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# ---- bookkeeping ----
work=$(mktemp -d /tmp/check-package.XXXXXX)
# apt and lintian read these copies of the packages as unprivileged users.
chmod 755 "$work"
summary=()
failed=0
pass() { summary+=("PASS  $1"); }
fail() { summary+=("FAIL  $1"); failed=1; }
section() { printf '\n==== %s ====\n' "$1"; }

# ---- the packages ----
# Debian's own compiler and linker flags with every hardening feature (fortified functions,
# stack protector, read-only relocations bound at start), as a package built by
# dpkg-buildpackage would get them. They bring their own -O2, so the Release type adds only
# NDEBUG, not CMake's -O3.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
make_package() {  # the build folder, then more CMake options; prints the .deb's path
  local folder=$1
  shift
  cmake -S . -B "$folder" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_INSTALL_PREFIX=/usr \
    -DQM_BUILD_BENCHMARKS=OFF "$@" >/dev/null
  nice -n 10 cmake --build "$folder" >&2
  rm -f "$folder"/*.deb
  (cd "$folder" && cpack -G DEB >/dev/null)
  local debs=("$PWD/$folder"/*.deb)
  if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "FAIL  package: cpack made no single .deb in $folder" >&2
    exit 1
  fi
  echo "${debs[0]}"
}

debs=("$(make_package "$build" "$@")")
for game in "${more_games[@]}"; do
  name=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["Name"])' "$game/info.json")
  command=$(echo "$name" | tr '[:upper:]' '[:lower:]' | sed 's/[ _]\{1,\}/-/g')
  # The same options, but no tests: they are the first game's to run.
  debs+=("$(make_package "build-package-$command" "$@" -DQM_BUILD_TESTS=OFF \
    -DQM_GAME="$(realpath "$game")")")
done
packages=()
for deb in "${debs[@]}"; do
  cp "$deb" "$work/"
  packages+=("$(dpkg-deb --field "$deb" Package)")
done

watched=(/usr/share/applications /usr/share/icons/hicolor /usr/share/metainfo /usr/bin)
machine_state() {
  dpkg-query -W -f='${Package}:${Architecture} ${Version} ${db:Status-Abbrev}\n' | sort
  find "${watched[@]}" -xdev | sort
}

installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture}\n' | awk '$1 == "ii" {print $2}' | sort
}

# Set from the install attempt until the purge: what an interrupted run must still remove.
installing=0
new_packages=()
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  if ((installing)); then
    apt-get purge -y -q "${packages[@]}" "${new_packages[@]}" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed"; then
    echo "$package is installed already; purge it first (apt-get purge $package) so the" \
      "install and purge checks start from a machine without it." >&2
    exit 1
  fi
done

# ---- each package on its own: contents, lintian, the validators ----
check_package() {  # the .deb
  local deb=$1 package
  package=$(dpkg-deb --field "$deb" Package)
  section "Package $package"
  ls -l "$deb"
  dpkg-deb --info "$deb"
  dpkg-deb --contents "$deb"
  local staged=$work/staged-$package
  dpkg-deb --extract "$deb" "$staged"

  # Nothing but the application: the program, its folder and the files desktops read, by the
  # list the updater keeps to (ApplicationFolder), which the build's folder check applies.
  local cache game application_id stray
  cache=$(dirname "$deb")/CMakeCache.txt
  game=$(sed -n 's/^QM_GAME:[A-Z]*=//p' "$cache")
  application_id=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["ApplicationId"])' \
    "$game/info.json")
  if stray=$("$(dirname "$deb")/src/quillmere-folder-check" "$staged/usr" "$application_id"); then
    pass "$package contents: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, only the application's files"
  else
    fail "$package contents: usr/$stray is not the application's"
  fi
  # The control file holds the folder's texts as they are, and no field they could have added.
  local fields expected_fields
  fields=$(dpkg-deb --field "$deb" | sed -n 's/^\([^ :][^:]*\):.*/\1/p' | sort | tr '\n' ' ')
  expected_fields="Architecture Depends Description Homepage Installed-Size Maintainer Package Priority Section Version "
  if [[ $fields != "$expected_fields" ]]; then
    fail "$package control: fields $fields instead of $expected_fields"
  elif ! python3 - "$game/desktop.json" "$(dpkg-deb --field "$deb" Homepage)" \
    "$(dpkg-deb --field "$deb" Description | head -n 1)" <<'PYTHON'; then
import json, sys
listing = json.load(open(sys.argv[1]))
sys.exit(0 if [listing["Homepage"], listing["Summary"]] == sys.argv[2:] else 1)
PYTHON
    fail "$package control: Homepage or the summary differ from $game/desktop.json"
  else
    pass "$package control: the fields Debian expects, the homepage and summary as $game/desktop.json has them"
  fi
  # The game's licence for the package, the shell's own MIT licence for the shell's files.
  local copyright=$staged/usr/share/doc/$package/copyright
  if grep -q "^Files: usr/bin/$package usr/share/$package/bridge.js\$" "$copyright" &&
    [[ $(grep -c '^License: ' "$copyright") -eq 2 ]] && grep -q '^License: MIT$' "$copyright"; then
    pass "$package copyright: the game's licence ($(grep -m 1 '^License: ' "$copyright" | cut -d' ' -f2)) and the shell's MIT licence for its files"
  else
    fail "$package copyright: the game's licence and the shell's MIT paragraph are not both there"
  fi

  if file "$staged/usr/bin/$package" | grep -q ", stripped"; then
    pass "$package contents: usr/bin/$package is stripped"
  else
    fail "$package contents: usr/bin/$package is not stripped"
  fi

  section "lintian: $package"
  local lintian_output=$work/lintian-$package.txt
  # lintian advises against running as root; it only reads the package. It exits with 1 when
  # it could not check, and with 2 when it found an error, overridden ones included since they
  # are shown too: the E: lines are the errors that count.
  local lintian_status=0
  runuser -u nobody -- lintian --display-info --show-overrides --tag-display-limit 0 \
    "$work/$(basename "$deb")" >"$lintian_output" 2>&1 || lintian_status=$?
  cat "$lintian_output"
  local errors warnings overridden
  errors=$(grep -c '^E: ' "$lintian_output" || true)
  warnings=$(grep -c '^W: ' "$lintian_output" || true)
  overridden=$(grep -c '^O: ' "$lintian_output" || true)
  if ((lintian_status != 0 && lintian_status != 2)); then
    fail "$package lintian: could not check the package (exit status $lintian_status)"
  elif ((errors > 0)); then
    fail "$package lintian: $errors errors"
  else
    pass "$package lintian: no errors ($warnings warnings, $overridden overridden with reasons)"
  fi

  section "desktop-file-validate and appstreamcli: $package"
  local entries=("$staged"/usr/share/applications/*.desktop)
  local entry=${entries[0]} app_id validation
  app_id=$(basename "$entry" .desktop)
  validation=$(desktop-file-validate "$entry" 2>&1 || echo "desktop-file-validate failed")
  if [[ -z $validation ]]; then
    pass "$package desktop-file-validate: $app_id.desktop is clean"
  else
    echo "$validation"
    fail "$package desktop-file-validate: $app_id.desktop has findings"
  fi
  # validate-tree also checks that the metainfo, the desktop entry and the icons agree.
  if appstreamcli validate-tree --no-net --strict --explain "$staged"; then
    pass "$package appstreamcli: the metainfo and the tree are clean"
  else
    fail "$package appstreamcli: the metainfo or the tree has findings"
  fi
}
for deb in "${debs[@]}"; do
  check_package "$deb"
done

# ---- install ----
section "apt-get install"
before=$work/before.txt
machine_state >"$before"
installed_packages >"$work/packages-before.txt"
installing=1
installed=0
local_debs=()
for deb in "${debs[@]}"; do
  local_debs+=("$work/$(basename "$deb")")
done
apt-get install -y -q "${local_debs[@]}" && installed=1
# What the install pulled in, even when it failed half-way; the purge removes it again.
ours=$(printf '^%s:|' "${packages[@]}")
mapfile -t new_packages < <(comm -13 "$work/packages-before.txt" <(installed_packages) |
  grep -Ev "${ours%|}" || true)
if ((installed)); then
  pass "install: apt installed ${packages[*]} with ${#new_packages[@]} more packages"
else
  fail "install: apt-get install failed"
fi

home=$work/home
mkdir -p "$home"/{data,config,cache,state,runtime}
chmod 700 "$home/runtime"
as_a_player() {  # runs a command in the private home
  env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" \
    NO_AT_BRIDGE=1 "$@"
}

if ((installed)); then
  for package in "${packages[@]}"; do
    # ---- a run without a display ----
    section "A run of $package under Xvfb"
    snapshot=$work/snapshot-$package.png
    if as_a_player timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
      "/usr/bin/$package" -ShellDelay 1 -ShellSnapshot "$snapshot" -ShellQuit yes &&
      [[ -s $snapshot ]] && [[ $(head -c 8 "$snapshot" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]]; then
      pass "run: /usr/bin/$package saved a PNG snapshot ($(stat -c %s "$snapshot") bytes)"
    else
      fail "run: /usr/bin/$package saved no PNG snapshot"
    fi

    # ---- the desktop entry's command and icon resolve ----
    installed_entry=$(dpkg -L "$package" | grep '^/usr/share/applications/.*\.desktop$' | head -n 1)
    command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$installed_entry" | head -n 1)
    if [[ -n $command ]] && resolved=$(command -v "$command"); then
      pass "$package desktop entry: Exec=$command resolves to $resolved"
    else
      fail "$package desktop entry: Exec=$command is not on PATH"
    fi
    icon=$(sed -n 's/^Icon=//p' "$installed_entry" | head -n 1)
    if compgen -G "/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null; then
      pass "$package desktop entry: Icon=$icon is in the hicolor theme"
    else
      fail "$package desktop entry: Icon=$icon is not in the hicolor theme"
    fi
  done

  if ((${#packages[@]} > 1)); then
    # ---- the games side by side, each a single instance under its own id ----
    section "The games side by side"
    if as_a_player dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
      python3 scripts/side-by-side.py "${packages[@]}"; then
      pass "side by side: ${packages[*]} run at once, each answers only its own second launch"
    else
      fail "side by side: the games did not keep to their own instances (output above)"
    fi
  fi
fi

# ---- purge ----
section "apt-get purge"
if apt-get purge -y -q "${packages[@]}" "${new_packages[@]}"; then
  installing=0
  after=$work/after.txt
  machine_state >"$after"
  if diff -u "$before" "$after"; then
    pass "purge: packages and files under ${watched[*]} are as before"
  else
    fail "purge: the machine differs from before the install (diff above)"
  fi
else
  fail "purge: apt-get purge failed"
fi

section "Summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
