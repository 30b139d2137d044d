#!/usr/bin/env bash
# The gates that keep the code's form, each a step that fails the run:
#   1. clang-format: every C++ file as .clang-format lays it out;
#   2. clang-tidy: the core (src/ less the GTK front end and the update engine) against the
#      checks in .clang-tidy, from the compile commands of BUILD_DIR;
#   3. shellcheck: the scripts;
#   4. pyflakes (through flake8, which honours "# noqa"): the Python.
# Usage: scripts/lint.sh BUILD_DIR   (a build configured with CMAKE_EXPORT_COMPILE_COMMANDS=ON)
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -ne 1 || ! -f $1/compile_commands.json ]]; then
  echo "usage: scripts/lint.sh BUILD_DIR (configured with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)" >&2
  exit 2
fi
build=$1
failed=()
gate() {  # name, command…
  local name=$1
  shift
  printf -- '-- %s\n' "$name"
  if ! "$@"; then
    failed+=("$name")
  fi
}

mapfile -t cxx < <(git ls-files '*.cpp' '*.h')
gate "clang-format" clang-format --dry-run -Werror "${cxx[@]}"

mapfile -t core < <(git ls-files 'src/*.cpp' | grep -Ev '^src/(ui/|updates/engine/)')
# GCC's own warning options in the compile commands mean nothing to clang.
tidy() {
  local output status=0
  output=$(run-clang-tidy -p "$build" -j "$(nproc)" -quiet \
    -extra-arg=-Wno-unknown-warning-option "${core[@]}" 2>&1) || status=$?
  # run-clang-tidy prints every command it ran; the findings are what matters.
  grep -E '(warning|error):' <<<"$output" | sed 's/\x1b\[[0-9;]*m//g' || true
  return "$status"
}
gate "clang-tidy" tidy

mapfile -t shells < <(git ls-files '*.sh' .ci/run)
gate "shellcheck" shellcheck "${shells[@]}"

mapfile -t pythons < <(git ls-files '*.py')
gate "pyflakes" flake8 --select=F "${pythons[@]}"

if ((${#failed[@]})); then
  echo "lint: failed: ${failed[*]}" >&2
  exit 1
fi
echo "lint: every gate passed"
