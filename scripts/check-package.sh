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
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -ne 0 ]]; then
  exec sudo --non-interactive --preserve-env=QM_PACKAGE_BUILD -- "$0" "$@"
fi

build=${QM_PACKAGE_BUILD:-build-package}
export DEBIAN_FRONTEND=noninteractive

# ---- what the checks need ----
scripts/install-deps.sh run
tools=(lintian desktop-file-utils appstream dpkg-dev librsvg2-bin xvfb xauth file)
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

# ---- the package ----
# Debian's own compiler and linker flags with every hardening feature (fortified functions,
# stack protector, read-only relocations bound at start), as a package built by
# dpkg-buildpackage would get them. They bring their own -O2, so the Release type adds only
# NDEBUG, not CMake's -O3.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_INSTALL_PREFIX=/usr \
  -DQM_BUILD_BENCHMARKS=OFF "$@" >/dev/null
nice -n 10 cmake --build "$build"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$PWD/$build"/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
  echo "FAIL  package: cpack made no single .deb in $build" >&2
  exit 1
fi
deb=${debs[0]}
package=$(dpkg-deb --field "$deb" Package)

# ---- bookkeeping ----
work=$(mktemp -d /tmp/check-package.XXXXXX)
# apt and lintian read this copy of the package as unprivileged users.
chmod 755 "$work"
cp "$deb" "$work/"
summary=()
failed=0
pass() { summary+=("PASS  $1"); }
fail() { summary+=("FAIL  $1"); failed=1; }
section() { printf '\n==== %s ====\n' "$1"; }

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
cleanup() {
  if ((installing)); then
    apt-get purge -y -q "$package" "${new_packages[@]}" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed"; then
  echo "$package is installed already; purge it first (apt-get purge $package) so the" \
    "install and purge checks start from a machine without it." >&2
  exit 1
fi

# ---- contents ----
section "Package"
ls -l "$deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
staged=$work/staged
dpkg-deb --extract "$deb" "$staged"

# Nothing but the application: the program, its folder and the files desktops read.
strays=$(cd "$staged" && find . \( -type f -o -type l \) | sed 's|^\./||' | grep -Ev \
  "^usr/bin/$package\$|^usr/share/($package|applications|metainfo|icons/hicolor|doc/$package)/|^usr/share/man/man1/$package\.1\.gz\$|^usr/share/lintian/overrides/$package\$" || true)
if [[ -n $strays ]]; then
  fail "contents: files that are not the application: $(echo "$strays" | tr '\n' ' ')"
else
  pass "contents: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, only the application's files"
fi
if file "$staged/usr/bin/$package" | grep -q ", stripped"; then
  pass "contents: usr/bin/$package is stripped"
else
  fail "contents: usr/bin/$package is not stripped"
fi

# ---- lintian ----
section "lintian"
lintian_output=$work/lintian.txt
# lintian advises against running as root; it only reads the package. It exits with 1 when
# it could not check, and with 2 when it found an error, overridden ones included since they
# are shown too: the E: lines are the errors that count.
lintian_status=0
runuser -u nobody -- lintian --display-info --show-overrides --tag-display-limit 0 \
  "$work/$(basename "$deb")" >"$lintian_output" 2>&1 || lintian_status=$?
cat "$lintian_output"
errors=$(grep -c '^E: ' "$lintian_output" || true)
warnings=$(grep -c '^W: ' "$lintian_output" || true)
overridden=$(grep -c '^O: ' "$lintian_output" || true)
if ((lintian_status != 0 && lintian_status != 2)); then
  fail "lintian: could not check the package (exit status $lintian_status)"
elif ((errors > 0)); then
  fail "lintian: $errors errors"
else
  pass "lintian: no errors ($warnings warnings, $overridden overridden with reasons)"
fi

# ---- desktop entry and metainfo, as packed ----
section "desktop-file-validate and appstreamcli"
entries=("$staged"/usr/share/applications/*.desktop)
entry=${entries[0]}
app_id=$(basename "$entry" .desktop)
validation=$(desktop-file-validate "$entry" 2>&1 || echo "desktop-file-validate failed")
if [[ -z $validation ]]; then
  pass "desktop-file-validate: $app_id.desktop is clean"
else
  echo "$validation"
  fail "desktop-file-validate: $app_id.desktop has findings"
fi
# validate-tree also checks that the metainfo, the desktop entry and the icons agree.
if appstreamcli validate-tree --no-net --strict --explain "$staged"; then
  pass "appstreamcli: the metainfo and the tree are clean"
else
  fail "appstreamcli: the metainfo or the tree has findings"
fi

# ---- install ----
section "apt-get install"
before=$work/before.txt
machine_state >"$before"
installed_packages >"$work/packages-before.txt"
installing=1
installed=0
apt-get install -y -q "$work/$(basename "$deb")" && installed=1
# What the install pulled in, even when it failed half-way; the purge removes it again.
mapfile -t new_packages < <(comm -13 "$work/packages-before.txt" <(installed_packages) |
  grep -v "^$package:" || true)
if ((installed)); then
  pass "install: apt installed $package with ${#new_packages[@]} more packages"
else
  fail "install: apt-get install failed"
fi

if ((installed)); then
  # ---- a run without a display ----
  section "A run under Xvfb"
  home=$work/home
  mkdir -p "$home"/{data,config,cache,state,runtime}
  chmod 700 "$home/runtime"
  snapshot=$work/snapshot.png
  if env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" \
    NO_AT_BRIDGE=1 timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    "/usr/bin/$package" -ShellDelay 1 -ShellSnapshot "$snapshot" -ShellQuit yes &&
    [[ -s $snapshot ]] && [[ $(head -c 8 "$snapshot" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]]; then
    pass "run: /usr/bin/$package saved a PNG snapshot ($(stat -c %s "$snapshot") bytes)"
  else
    fail "run: /usr/bin/$package saved no PNG snapshot"
  fi

  # ---- the desktop entry's command and icon resolve ----
  installed_entry=/usr/share/applications/$app_id.desktop
  command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$installed_entry" | head -n 1)
  if [[ -n $command ]] && resolved=$(command -v "$command"); then
    pass "desktop entry: Exec=$command resolves to $resolved"
  else
    fail "desktop entry: Exec=$command is not on PATH"
  fi
  icon=$(sed -n 's/^Icon=//p' "$installed_entry" | head -n 1)
  if compgen -G "/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null; then
    pass "desktop entry: Icon=$icon is in the hicolor theme"
  else
    fail "desktop entry: Icon=$icon is not in the hicolor theme"
  fi
fi

# ---- purge ----
section "apt-get purge"
if apt-get purge -y -q "$package" "${new_packages[@]}"; then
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
