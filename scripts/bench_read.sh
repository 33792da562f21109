#!/usr/bin/env bash
# Installs what the reading benchmark needs (Octave, its development files and
# fast_float), builds the Octave modules and runs bench/read_bench.m:
# kavrimo_read of a 16,396-sample .AT2 file against Octave's sscanf of its
# numbers, and every real file of tests/data/records, per format.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages "${KAVRIMO_BUILD_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j4 --target kavrimo_octave_module >/dev/null
KAVRIMO_MODULE_DIR="$PWD/build/octave" exec octave-cli --no-gui --no-window-system --norc \
  --no-history --quiet bench/read_bench.m
