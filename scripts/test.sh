#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# Octave and its development files (mkoctfile, mex.h) for the module kavrimo.mex
# and its tests; Google Benchmark, so that the benchmarks keep compiling.
need_packages cmake make g++ libgtest-dev libbenchmark-dev octave liboctave-dev

jobs=$(nproc)
# The benchmarks are built so that they keep compiling; nothing here times them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKAVRIMO_BUILD_BENCHMARKS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
