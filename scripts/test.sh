#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# Octave and its development files (mkoctfile, mex.h) for the module kavrimo.mex
# and its tests; gnuplot, ghostscript and a font for the demo's PNG plot.
need_packages cmake make g++ libgtest-dev octave liboctave-dev gnuplot-nox ghostscript fonts-freefont-otf

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
