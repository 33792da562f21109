#!/usr/bin/env bash
# Installs what the benchmarks need, builds them and runs the sweep benchmark,
# the exact kernels' benchmark (which times the sweep beside them) and the RotD
# filter's (bench/rotd_bench.cpp) and the constant-ductility spectra's against
# kavrimo (bench/inelastic_bench.cpp, the ratio measured in one run), then
# kavrimo_spectra against kavrimo in Octave (bench/spectra_bench.m) and its
# 'RotD' option against the same call without it (bench/rotd_spectra_bench.m),
# and the companions' table (bench/companions_bench.m).
# Extra arguments go to the C++ benchmarks (e.g. --benchmark_filter=8000x256).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages "${KAVRIMO_BUILD_PACKAGES[@]}" libbenchmark-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKAVRIMO_BUILD_BENCHMARKS=ON
cmake --build build -j4 --target sweep_bench exact_bench rotd_bench inelastic_bench kavrimo_octave_module
build/bench/sweep_bench "$@"
build/bench/exact_bench "$@"
build/bench/rotd_bench "$@"
build/bench/inelastic_bench
echo
KAVRIMO_MODULE_DIR="$PWD/build/octave" octave-cli --no-gui --no-window-system --norc --no-history \
  --quiet bench/spectra_bench.m
echo
KAVRIMO_MODULE_DIR="$PWD/build/octave" octave-cli --no-gui --no-window-system --norc --no-history \
  --quiet bench/rotd_spectra_bench.m
echo
KAVRIMO_MODULE_DIR="$PWD/build/octave" octave-cli --no-gui --no-window-system --norc --no-history \
  --quiet bench/companions_bench.m
