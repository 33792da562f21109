#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# What the build, the demo and the tests need (scripts/packages.sh lists
# them and why).
need_packages "${KAVRIMO_BUILD_PACKAGES[@]}" "${KAVRIMO_DEMO_PACKAGES[@]}" "${KAVRIMO_TEST_PACKAGES[@]}"

# KAVRIMO_JOBS=N caps the parallel build and test jobs (default: every core);
# exported for scripts/package.sh and the Octave package's pkg install.
jobs=${KAVRIMO_JOBS:-$(nproc)}
export KAVRIMO_JOBS=$jobs

# The instruction set level this machine runs, as the kernel reports the
# CPU's features (/proc/cpuinfo lists AVX and AVX-512 only where their
# register state is saved), found apart from the core's own probe: the level
# tests fail, rather than skip, at it and below (KAVRIMO_TEST_CPU_LEVEL).
cpu_level() {
  local flags
  flags=" $(grep -m1 '^flags' /proc/cpuinfo 2>/dev/null | cut -d: -f2) "
  has() { [[ "$flags" == *" $1 "* ]]; }
  if has avx2 && has fma && has avx512f && has avx512dq; then echo avx512
  elif has avx2 && has fma; then echo avx2fma
  elif has avx2; then echo avx2
  elif has sse2; then echo sse2
  else echo scalar; fi
}
level=$(cpu_level)
echo "This machine's instruction set level: $level"

# The Linux build: the core, the gateway through the stand-in, the Octave
# module and its tests. The benchmarks are built so that they keep compiling;
# nothing here times them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKAVRIMO_BUILD_BENCHMARKS=ON -DKAVRIMO_TEST_CPU_LEVEL="$level"
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The same C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang), and a fixed run of the gateway's fuzz target from its committed
# corpus; any report fails the test that made it.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVRIMO_SANITIZE=address,undefined -DKAVRIMO_BUILD_FUZZERS=ON -DKAVRIMO_BUILD_OCTAVE=OFF \
  -DKAVRIMO_TEST_CPU_LEVEL="$level"
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

# The concurrent sweeps under ThreadSanitizer: equal results alone would not
# show a data race.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVRIMO_SANITIZE=thread -DKAVRIMO_BUILD_OCTAVE=OFF
cmake --build build-tsan -j"$jobs" --target reentrancy_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/reentrancy_test

# kavrimo.mexw64, the Windows module: cross-built with MinGW-w64 and run under
# Wine by a host program, against the outcomes that the Linux build above
# wrote for the same cases.
cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
  -DKAVRIMO_MEX_FIXTURE="$PWD/build/tests/windows/mex_fixture.txt"
cmake --build build-windows -j"$jobs"
ctest --test-dir build-windows --output-on-failure -j"$jobs"

# The release artefacts from the two builds above, into dist/: the Octave
# package (its pkg install is the Linux build's test octave_package) and the
# Windows zip (its contents and unpacked folder tested by the cross build's
# win64_zip tests).
bash scripts/package.sh
