#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# Octave and its development files (mkoctfile, mex.h) for the module kavrimo.mex
# and its tests.
need_packages cmake make g++ libgtest-dev octave liboctave-dev
# clang and its sanitizer and libFuzzer runtimes for the sanitizer builds.
need_packages clang libclang-rt-14-dev

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The same C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang), and a fixed run of the gateway's fuzz target from its committed
# corpus; any report fails the test that made it.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVRIMO_SANITIZE=address,undefined -DKAVRIMO_BUILD_FUZZERS=ON -DKAVRIMO_BUILD_OCTAVE=OFF
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

# The concurrent sweeps under ThreadSanitizer: equal results alone would not
# show a data race.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVRIMO_SANITIZE=thread -DKAVRIMO_BUILD_OCTAVE=OFF
cmake --build build-tsan -j"$jobs" --target reentrancy_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/reentrancy_test
