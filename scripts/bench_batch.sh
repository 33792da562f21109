#!/usr/bin/env bash
# Installs what the batch benchmark needs (Octave, its development files and
# its parallel package), builds the Octave module and runs bench/batch_bench.m:
# pairs per second of kavrimo_batch with RotD50 on 1000 generated pairs of
# .AT2 files, serial and on every core. KAVRIMO_BENCH_RECORDS=N changes the
# number.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages "${KAVRIMO_BUILD_PACKAGES[@]}" octave-parallel

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j4 --target kavrimo_octave_module >/dev/null
exec octave-cli --no-gui --no-window-system --norc --no-history --quiet \
     --eval "addpath('build/octave', 'tests/octave', 'bench'); batch_bench()"
