#!/usr/bin/env bash
# Builds Quillmere and runs every test, in every configuration CI checks:
#   1. the default build (GCC): unit, update-engine and end-to-end tests (under Xvfb), and the
#      key end-to-end tests again on a headless Wayland compositor (sway);
#   2. a Release build with GCC: the Debian package, built the way Debian builds packages and
#      checked (lintian, the validators, an install, a run, a purge), and its unit and engine
#      tests; the programs of both builds are checked for Debian's hardening flags;
#   3. clang with libc++: the core and its unit tests, on the toolchain of the other desktop
#      platforms, which catches reliance on libstdc++;
#   4. AddressSanitizer + UndefinedBehaviorSanitizer: the unit and engine tests with leak
#      detection on, then the end-to-end suite against the sanitized program;
#   5. the page module's type declarations, checked with TypeScript;
#   6. short fuzz runs of every parser of outside input (clang, libFuzzer);
# and, after the default build, the gates that keep the code's form (scripts/lint.sh).
# Warnings are errors in every one of them (QM_WERROR), unlike a packager's plain build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

# The configurations share what they compile alike (a second game's build shares all but one
# file with the first's), through one compiler cache kept beside the builds.
export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build-ccache}" CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

step() { printf '\n==== %s\n' "$*"; }
configure() {
    local folder=$1
    shift
    cmake -S . -B "$folder" -G Ninja -DQM_WERROR=ON "$@" >/dev/null
}

step "Default build: unit, update-engine and end-to-end tests"
configure build -DQM_BUILD_TESTS=ON -DQM_BUILD_E2E_TESTS=ON -DQM_BUILD_BENCHMARKS=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build

step "The form gates: clang-format, clang-tidy on the core, shellcheck, pyflakes"
scripts/lint.sh build
ctest --test-dir build --output-on-failure --timeout 900

step "The key end-to-end tests on a headless Wayland compositor, with no X server"
# Start, eval, snapshot, offline audio, the menu accelerators, the Edit keys in a text field, the
# automation window's manners and the frame pace: what does not depend on X11 window positions.
(cd tests/e2e && QM_E2E_DISPLAY=wayland QM_BUILD_DIR="$PWD/../../build" PYTHONDONTWRITEBYTECODE=1 \
    timeout 900 python3 -m unittest test_wayland test_frame_pace test_edit_menu \
    test_automation.AutomationRun.test_eval_forms \
    test_automation.AutomationRun.test_snapshot_is_a_png_of_the_window \
    test_automation.AutomationRun.test_an_offline_render_is_what_a_browser_computes)

step "Release build with GCC: the Debian package and its checks"
# docs/example is a second game: packed and checked the same way, then installed, run side by
# side with Quillmere and purged with it. tests/game/gpl-game is a third, GPL-3.0-or-later, whose
# texts hold every character the package's files give a meaning to: lintian passes it too.
QM_PACKAGE_BUILD=build-release QM_PACKAGE_GAMES="docs/example tests/game/gpl-game" \
    scripts/check-package.sh -DQM_WERROR=ON -DQM_BUILD_TESTS=ON
ctest --test-dir build-release --output-on-failure -L "unit|updates|desktop"

step "Debian's hardening flags in the default and the Release builds"
# Every build gets them from CMake. Debian 12's own C start files carry no control-flow (CET)
# note, so no program linked there has one, its own included: that one check is left out.
hardening-check --nocfprotection --quiet build/bin/quillmere \
    build/src/updates/engine/quillmere-sign-feed build-release/bin/quillmere

step "clang with libc++: the core and its unit tests"
CC=clang CXX=clang++ configure build-libcxx -DQM_BUILD_APP=OFF -DQM_BUILD_UPDATE_ENGINE=OFF \
    -DQM_BUILD_TESTS=ON -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
    -DCMAKE_EXE_LINKER_FLAGS="-stdlib=libc++ -lc++abi" -DQM_GTEST_SOURCE_DIR=/usr/src/googletest
cmake --build build-libcxx
ctest --test-dir build-libcxx --output-on-failure -L unit

step "AddressSanitizer and UndefinedBehaviorSanitizer"
configure build-asan -DQM_SANITIZE=address,undefined -DQM_BUILD_TESTS=ON -DQM_BUILD_E2E_TESTS=ON
cmake --build build-asan
# The core's and the engine's own tests: LeakSanitizer stays on, so a leak fails them.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -L "unit|updates"
# The whole program: GTK, GLib and WebKit keep memory they never free until the process ends,
# so leak detection is off (detect_leaks=0) for this run only. Use of freed memory, overflows
# and undefined behaviour still end the program, which fails the test. The sanitized program
# is slower, so the suite's time-outs are scaled. One UBSan check is suppressed, for the reason
# given in the suppressions file: JavaScriptCore, built without RTTI, trips it. The install's
# kill table is left to the default build: it kills the program at each step of an install and
# looks at the files it leaves, which a sanitizer adds nothing to, and it is the longest module;
# the sanitized install itself runs in the update-cycle module.
ASAN_OPTIONS=detect_leaks=0 QM_E2E_TIMEOUT_SCALE=3 \
    UBSAN_OPTIONS=print_stacktrace=1:suppressions="$PWD/tests/e2e/ubsan-suppressions.txt" \
    ctest --test-dir build-asan --output-on-failure --timeout 1800 -L e2e -E "test_update_kills"

step "The page module's type declarations"
scripts/check-page-sdk.sh

step "Short fuzz runs"
# The fuzz targets need clang's libFuzzer; they get a build folder of their own.
CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQM_BUILD_APP=OFF -DQM_BUILD_FUZZERS=ON
cmake --build build-fuzz
ctest --test-dir build-fuzz --output-on-failure

echo "All tests passed."
