#!/usr/bin/env bash
# Runs the fuzz targets for a long, fixed number of executions each, outside CI, and prints
# per target how many executions ran, how long they took, what they found and how large the
# corpus grew. Each target starts from a fresh copy of its seeds; what it finds is kept.
#
#   scripts/fuzz-long.sh [-runs=N] [-LIBFUZZER_FLAG=VALUE ...] [TARGET ...]
#
# N defaults to 10000000; without TARGETs every target runs, one after the other. Other
# "-flag=value" arguments go to libFuzzer as they are (say -max_len=8192). Share the machine:
# run it under "nice -n 15". The build folder is $QM_FUZZ_BUILD (default build-fuzz); it is
# configured and built when needed. Results go to $QM_FUZZ_LONG_DIR (default
# <build folder>/long-runs/<date and time>).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,12s/^# \{0,1\}//p' "$0"
}

runs=10000000
flags=()
targets=()
for argument in "$@"; do
  case "$argument" in
    -h | --help)
      usage
      exit 0
      ;;
    -runs=*)
      runs="${argument#-runs=}"
      if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
        echo "fuzz-long: -runs needs a whole number above 0, not \"$runs\"" >&2
        exit 2
      fi
      ;;
    -*=*) flags+=("$argument") ;;
    fuzz_*) targets+=("$argument") ;;
    *)
      echo "fuzz-long: unknown argument \"$argument\"" >&2
      usage >&2
      exit 2
      ;;
  esac
done

build="${QM_FUZZ_BUILD:-build-fuzz}"
if [[ ! -f "$build/build.ninja" ]]; then
  echo "fuzz-long: configuring $build with clang"
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQM_BUILD_APP=OFF -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF -DQM_BUILD_FUZZERS=ON
fi
cmake --build "$build"

binaries="$build/bin"
seeds=tests/fuzz/corpus
if [[ ${#targets[@]} -eq 0 ]]; then
  for binary in "$binaries"/fuzz_*; do
    if [[ -f "$binary" && -x "$binary" ]]; then
      targets+=("$(basename "$binary")")
    fi
  done
fi
for target in "${targets[@]}"; do
  if [[ ! -x "$binaries/$target" ]]; then
    echo "fuzz-long: there is no fuzz target $target in $binaries" >&2
    exit 2
  fi
done

results="${QM_FUZZ_LONG_DIR:-$build/long-runs/$(date +%Y%m%d-%H%M%S)}"
mkdir -p "$results"
results="$(cd "$results" && pwd)"
echo "fuzz-long: $runs executions per target; corpora, logs and findings in $results"
echo "fuzz-long: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores," \
  "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(uname -sr)"

# Counts the files in a folder whose names start with one of the given prefixes.
count() {
  local folder="$1"
  shift
  local total=0 prefix
  for prefix in "$@"; do
    total=$((total + $(find "$folder" -maxdepth 1 -type f -name "$prefix*" | wc -l)))
  done
  echo "$total"
}

table="$results/summary.txt"
row() {
  printf '%-22s %12s %9s %8s %6s %9s %7s %s\n' "$@"
}

row target executions seconds crashes leaks timeouts corpus "" >"$table"
found=0
for target in "${targets[@]}"; do
  work="$results/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  if [[ -d "$seeds/$target" ]]; then
    cp -- "$seeds/$target"/* "$work/corpus/"
  fi
  echo "fuzz-long: running $target"
  start=$(date +%s%N)
  status=0
  "$binaries/$target" -runs="$runs" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    "-artifact_prefix=$work/findings/" "${flags[@]}" "$work/corpus" >"$work/log" 2>&1 ||
    status=$?
  seconds=$((($(date +%s%N) - start + 500000000) / 1000000000))
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  crashes=$(count "$work/findings" crash- oom-)
  leaks=$(count "$work/findings" leak-)
  timeouts=$(count "$work/findings" timeout-)
  corpus=$(find "$work/corpus" -type f | wc -l)
  note=""
  if ((status != 0 || crashes + leaks + timeouts > 0)); then
    found=1
    note="stopped ($status), see $work/log"
  fi
  row "$target" "${executions:-?}" "$seconds" "$crashes" "$leaks" "$timeouts" "$corpus" "$note" |
    tee -a "$table"
done

echo
cat "$table"
if ((found)); then
  echo "fuzz-long: findings are in $results/*/findings; reproduce one with" \
    "$binaries/TARGET FILE, shrink it with $binaries/TARGET -minimize_crash=1 -runs=100000 FILE"
  exit 1
fi
echo "fuzz-long: nothing found"
