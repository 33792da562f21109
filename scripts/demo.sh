#!/usr/bin/env bash
# The main job: on a fresh Debian machine, installs Octave if it is missing,
# builds the Octave module kavrimo.mex and runs the demonstration
# demo/kavrimo_demo.m: the 5 % spectrum (0-4 s) of a synthetic 0.3 g record,
# or of the record given as the one argument (a file of any format kavrimo_read
# reads: PEER .AT2, SMC, COSMOS, CSMIP, K-NET, KiK-net, ESM, GeoNet, CWB,
# RENADIC; its first acceleration channel), as a table and as
# a PNG plot (SA, SV, SD against period) in build-demo/kavrimo_spectrum.png;
# given a folder, one line for each record in it (kavrimo_batch). Given a
# station's two horizontal records, it runs demo/kavrimo_demo_rotd.m
# instead: both components' PSA with their RotD50 and RotD100, as a table and
# as a plot in build-demo/kavrimo_rotd.png. With --process it runs
# demo/kavrimo_demo_process.m: a raw record (the raw K-NET record of the
# tests' real files, tests/data/records/knet/CHB0021412312349.EW, or the file
# given, any format kavrimo_read reads) processed, its
# measures printed and its raw and processed acceleration, velocity and
# displacement plotted with the Husid build-up in build-demo/kavrimo_process.png.
# With --select it runs demo/kavrimo_demo_select.m: an ASCE 7-22 target, the
# real pairs of tests/data/records as the database, the pairs selected and
# scaled, the code's check printed, and the suite against its target and a
# tripartite plot in build-demo/kavrimo_suite.png and
# build-demo/kavrimo_tripartite.png.
# With --inelastic it runs demo/kavrimo_demo_inelastic.m on Chopra's El
# Centro record of the tests' data: the constant-ductility strengths beside
# Chopra's, and the Cy spectra for mu = 1, 1.5, 2, 4, 8 with one response
# history, its loops and energies, in build-demo/kavrimo_inelastic.png.
#
#   bash scripts/demo.sh [RECORD | FOLDER]
#   bash scripts/demo.sh COMPONENT1 COMPONENT2
#   bash scripts/demo.sh --process [RECORD]
#   bash scripts/demo.sh --inelastic
#   bash scripts/demo.sh --select
set -euo pipefail
usage="usage: bash scripts/demo.sh [RECORD | FOLDER | COMPONENT1 COMPONENT2 | --process [RECORD] | --inelastic | --select]"
process=""
inelastic=""
select=""
if [ "$#" -eq 1 ] && [ "$1" = "--inelastic" ]; then
  inelastic=yes
  shift
fi
if [ "$#" -ge 1 ] && [ "$1" = "--select" ]; then
  select=yes
  shift
  if [ "$#" -gt 0 ]; then
    echo "$usage" >&2
    exit 2
  fi
fi
if [ "$#" -ge 1 ] && [ "$1" = "--process" ]; then
  process=yes
  shift
  if [ "$#" -gt 1 ]; then
    echo "$usage" >&2
    exit 2
  fi
fi
if [ "$#" -gt 2 ]; then
  echo "$usage" >&2
  exit 2
fi
# The records' paths, made absolute before leaving the caller's directory.
record=""
second=""
if [ "$#" -ge 1 ]; then
  record=$(realpath -m -- "$1")
fi
if [ "$#" -eq 2 ]; then
  second=$(realpath -m -- "$2")
fi
cd "$(dirname "$0")/.."
source scripts/packages.sh

# What the build and the plots need (scripts/packages.sh lists them).
need_packages "${KAVRIMO_BUILD_PACKAGES[@]}" "${KAVRIMO_DEMO_PACKAGES[@]}"

cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DKAVRIMO_BUILD_TESTS=OFF \
      -DKAVRIMO_BUILD_OCTAVE=ON >/dev/null
cmake --build build-demo --target kavrimo_octave_module -j"$(nproc)" >/dev/null
echo "Built build-demo/octave/kavrimo.mex"
echo
# The paths reach Octave through the environment, never as code.
export KAVRIMO_DEMO_RECORD="$record"
if [ -n "$inelastic" ]; then
  export KAVRIMO_DEMO_PNG="$PWD/build-demo/kavrimo_inelastic.png"
  exec octave-cli --no-gui --no-window-system --norc --no-history --quiet \
       --eval "addpath('build-demo/octave', 'demo'); kavrimo_demo_inelastic(getenv('KAVRIMO_DEMO_PNG'))"
fi
if [ -n "$select" ]; then
  export KAVRIMO_DEMO_FOLDER="$PWD/build-demo"
  exec octave-cli --no-gui --no-window-system --norc --no-history --quiet \
       --eval "addpath('build-demo/octave', 'demo'); kavrimo_demo_select(getenv('KAVRIMO_DEMO_FOLDER'))"
fi
if [ -n "$process" ]; then
  export KAVRIMO_DEMO_PNG="$PWD/build-demo/kavrimo_process.png"
  exec octave-cli --no-gui --no-window-system --norc --no-history --quiet \
       --eval "addpath('build-demo/octave', 'demo'); kavrimo_demo_process(getenv('KAVRIMO_DEMO_RECORD'), getenv('KAVRIMO_DEMO_PNG'))"
fi
if [ -n "$second" ]; then
  export KAVRIMO_DEMO_SECOND="$second"
  export KAVRIMO_DEMO_PNG="$PWD/build-demo/kavrimo_rotd.png"
  exec octave-cli --no-gui --no-window-system --norc --no-history --quiet \
       --eval "addpath('build-demo/octave', 'demo'); kavrimo_demo_rotd(getenv('KAVRIMO_DEMO_RECORD'), getenv('KAVRIMO_DEMO_SECOND'), getenv('KAVRIMO_DEMO_PNG'))"
fi
export KAVRIMO_DEMO_PNG="$PWD/build-demo/kavrimo_spectrum.png"
exec octave-cli --no-gui --no-window-system --norc --no-history --quiet \
     --eval "addpath('build-demo/octave', 'demo'); kavrimo_demo(getenv('KAVRIMO_DEMO_RECORD'), getenv('KAVRIMO_DEMO_PNG'))"
