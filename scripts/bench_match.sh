#!/usr/bin/env bash
# Builds the Octave modules and runs bench/match_bench.m: kavrimo_match at 100
# periods against one kavrimo_spectra(..., 'Interpolation', 'none') of the
# same record, the ratio measured in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages cmake make g++ octave liboctave-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j4 --target kavrimo_octave_module >/dev/null
KAVRIMO_MODULE_DIR="$PWD/build/octave" exec octave-cli --no-gui --no-window-system --norc --no-history \
  --quiet bench/match_bench.m
