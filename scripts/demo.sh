#!/usr/bin/env bash
# The main job: on a fresh Debian machine, installs Octave if it is missing,
# builds the Octave module kavrimo.mex and runs the demonstration
# demo/kavrimo_demo.m: the 5 % spectrum (0-4 s) of a synthetic 0.3 g record,
# or of the PEER NGA .AT2 record given as the one argument, as a table and as
# a PNG plot (SA, SV, SD against period) in build-demo/kavrimo_spectrum.png;
# given a folder, one line for each record in it (kavrimo_batch).
#
#   bash scripts/demo.sh [RECORD.AT2 | FOLDER]
set -euo pipefail
if [ "$#" -gt 1 ]; then
  echo "usage: bash scripts/demo.sh [RECORD.AT2 | FOLDER]" >&2
  exit 2
fi
# The record's path, made absolute before leaving the caller's directory.
record=""
if [ "$#" -eq 1 ]; then
  record=$(realpath -m -- "$1")
fi
cd "$(dirname "$0")/.."
source scripts/packages.sh

# gnuplot, ghostscript and a font let Octave print the plot with no display.
need_packages cmake make g++ octave liboctave-dev gnuplot-nox ghostscript fonts-freefont-otf

cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DKAVRIMO_BUILD_TESTS=OFF \
      -DKAVRIMO_BUILD_OCTAVE=ON >/dev/null
cmake --build build-demo --target kavrimo_octave_module -j"$(nproc)" >/dev/null
echo "Built build-demo/octave/kavrimo.mex"
echo
# The paths reach Octave through the environment, never as code.
export KAVRIMO_DEMO_RECORD="$record"
export KAVRIMO_DEMO_PNG="$PWD/build-demo/kavrimo_spectrum.png"
exec octave-cli --no-gui --no-window-system --norc --no-history --quiet \
     --eval "addpath('build-demo/octave', 'demo'); kavrimo_demo(getenv('KAVRIMO_DEMO_RECORD'), getenv('KAVRIMO_DEMO_PNG'))"
