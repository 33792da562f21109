#!/usr/bin/env bash
# Installs what the benchmarks need, builds them and runs the sweep benchmark.
# Extra arguments go to the benchmark (e.g. --benchmark_filter=8000x256).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages cmake make g++ libbenchmark-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKAVRIMO_BUILD_BENCHMARKS=ON
cmake --build build -j4 --target sweep_bench
build/bench/sweep_bench "$@"
