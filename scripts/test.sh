#!/usr/bin/env bash
# Builds Quillmere and runs every test: unit, end-to-end (under Xvfb) and short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

cmake -S . -B build -G Ninja -DQM_BUILD_TESTS=ON -DQM_BUILD_BENCHMARKS=ON
cmake --build build
ctest --test-dir build --output-on-failure --timeout 900

# The fuzz targets need clang's libFuzzer; they get a build folder of their own.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_BUILD_APP=OFF -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF -DQM_BUILD_FUZZERS=ON
cmake --build build-fuzz
ctest --test-dir build-fuzz --output-on-failure

echo "All tests passed."
