#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# Octave and its development files (mkoctfile, mex.h) for the module kavrimo.mex
# and its tests; gnuplot, ghostscript and a font for the demo's PNG plot;
# Google Benchmark, so that the benchmarks keep compiling.
need_packages cmake make g++ libgtest-dev libbenchmark-dev octave liboctave-dev gnuplot-nox \
  ghostscript fonts-freefont-otf

jobs=$(nproc)
# The benchmarks are built so that they keep compiling; nothing here times them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKAVRIMO_BUILD_BENCHMARKS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# kavrimo.mexw64, the Windows module: cross-built with MinGW-w64 (the
# win32-thread compiler) and run under Wine by a host program, against the
# outcomes that the build above wrote for the same cases.
need_packages g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64
cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
  -DKAVRIMO_MEX_FIXTURE="$PWD/build/tests/windows/mex_fixture.txt"
cmake --build build-windows -j"$jobs"
ctest --test-dir build-windows --output-on-failure -j"$jobs"
