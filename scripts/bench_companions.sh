#!/usr/bin/env bash
# Builds the Octave module and runs bench/companions_bench.m: kavrimo_spectra
# ('fourier', 'none', three damping ratios, RotD) against kavrimo on a
# 16,396-sample pair, every ratio measured in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages "${KAVRIMO_BUILD_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j4 --target kavrimo_octave_module >/dev/null
KAVRIMO_MODULE_DIR="$PWD/build/octave" exec octave-cli --no-gui --no-window-system --norc --no-history \
  --quiet bench/companions_bench.m
