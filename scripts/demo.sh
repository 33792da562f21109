#!/usr/bin/env bash
# The main job: on a fresh Debian machine, installs Octave if it is missing,
# builds the Octave module kavrimo.mex and runs the demonstration
# demo/kavrimo_demo.m (a synthetic 0.3 g record and its 5 % spectrum, 0-4 s).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages cmake make g++ octave liboctave-dev

cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DKAVRIMO_BUILD_TESTS=OFF \
      -DKAVRIMO_BUILD_OCTAVE=ON >/dev/null
cmake --build build-demo --target kavrimo_octave_module -j"$(nproc)" >/dev/null
echo "Built build-demo/octave/kavrimo.mex"
echo
exec octave-cli --no-gui --no-window-system --norc --no-history --quiet \
     --eval "addpath('build-demo/octave', 'demo'); kavrimo_demo"
