#!/usr/bin/env bash
# Installs what the benchmarks need, builds them and runs the sweep benchmark
# and the exact kernels' benchmark (which times the sweep beside them).
# Extra arguments go to both (e.g. --benchmark_filter=8000x256).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages cmake make g++ libbenchmark-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKAVRIMO_BUILD_BENCHMARKS=ON
cmake --build build -j4 --target sweep_bench exact_bench
build/bench/sweep_bench "$@"
build/bench/exact_bench "$@"
