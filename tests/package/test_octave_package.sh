#!/usr/bin/env bash
# The Octave package as a user gets it: pkg install into a temporary prefix,
# pkg load, the same results as the build tree's, pkg uninstall leaving
# nothing behind. Each stage of octave_package_stage.m in its own Octave.
# Twice: with the machine's compiler (the SIMD lanes on), and with one that
# refuses x86's instruction-set flags and GNU ld's options (the lanes off,
# the same results); then a dry run of the Makefile as GCC for Windows runs it.
#   test_octave_package.sh OCTAVE PACKAGE MODULE_DIR RECORD VERSION
set -euo pipefail
if [ "$#" -ne 5 ]; then
  echo "usage: $0 OCTAVE PACKAGE MODULE_DIR RECORD VERSION" >&2
  exit 2
fi
octave=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export KAVRIMO_PKG_ROOT=$root KAVRIMO_PACKAGE=$2 KAVRIMO_MODULE_DIR=$3 KAVRIMO_RECORD=$4 \
       KAVRIMO_VERSION=$5 KAVRIMO_TEST_DIR=$here
# pkg install runs make with nproc("overridable") jobs, which this bounds
# (KAVRIMO_JOBS, as scripts/test.sh sets it; 4 otherwise).
export OMP_NUM_THREADS=${KAVRIMO_JOBS:-4}

# run_stages STAGE...: each stage in its own Octave.
run_stages() {
  for stage in "$@"; do
    echo "== $stage"
    KAVRIMO_STAGE=$stage "$octave" --no-gui --no-window-system --norc --no-history --quiet \
      "$here/octave_package_stage.m"
  done
}

# check_nothing_left: nothing of the package is left under the prefix, nor in
# the package lists.
check_nothing_left() {
  left=$(find "$KAVRIMO_PKG_ROOT/share" "$KAVRIMO_PKG_ROOT/arch" -mindepth 1 2>/dev/null)
  if [ -n "$left" ]; then
    echo "FAIL  pkg uninstall left: $left"
    exit 1
  fi
  if grep -l kavrimo "$KAVRIMO_PKG_ROOT/local_list" "$KAVRIMO_PKG_ROOT/global_list" 2>/dev/null; then
    echo "FAIL  a package list still names kavrimo"
    exit 1
  fi
  echo "ok    pkg uninstall left nothing under the prefix"
}

# count_compiles PATTERN: how many of the package's files the logged
# compiler compiled with arguments that match PATTERN (grep -E); the
# Makefile's probes of /dev/null left out.
count_compiles() {
  grep -E -- '(^| )-c( |$)' "$KAVRIMO_CXX_LOG" | grep -v /dev/null | grep -cE -- "$1" || true
}

# count_links PATTERN: the same for the modules' links.
count_links() {
  grep -E -- '(^| )-o [^ ]+[.]mex( |$)' "$KAVRIMO_CXX_LOG" | grep -cE -- "$1" || true
}

# pkg install compiles through logging_cxx.sh, which logs every call.
export KAVRIMO_REAL_CXX KAVRIMO_CXX_LOG
KAVRIMO_REAL_CXX=$(mkoctfile -p CXX)
KAVRIMO_CXX_LOG=$root/cxx.log
run_stages reference
CXX=$here/logging_cxx.sh run_stages install use uninstall
check_nothing_left
compiles=$(count_compiles .)
lanes=$(count_compiles ' -DKAVRIMO_LANES=1 ')
avx2=$(count_compiles ' -mavx2 ')
if [ "${KAVRIMO_EXPECT_LANES:-1}" = 0 ]; then
  # The build has no lanes, so neither has its package.
  if [ "$lanes" -ne 0 ]; then
    echo "FAIL  of $compiles files compiled, $lanes had the SIMD lanes the build was made without"
    exit 1
  fi
  echo "ok    $compiles files compiled, none with the SIMD lanes (built without them)"
elif [ "$lanes" -eq 0 ] || [ "$avx2" -eq 0 ]; then
  echo "FAIL  of $compiles files compiled, $lanes had the SIMD lanes and $avx2 the AVX2 flags"
  exit 1
else
  echo "ok    $compiles files compiled, $lanes with the SIMD lanes, $avx2 with -mavx2"
fi
links=$(count_links .)
gnu=$(count_links ' -Wl,--exclude-libs,ALL -Wl,--no-undefined ')
if [ "$links" -eq 0 ] || [ "$gnu" -ne "$links" ]; then
  echo "FAIL  of $links modules linked, $gnu with GNU ld's options"
  exit 1
fi
echo "ok    $links modules linked with GNU ld's options"

# Again with a compiler that refuses x86's instruction-set flags and GNU
# ld's options, as one for Arm macOS does: the package still installs, its
# instruction-set files compiled without their flags, the core without its
# SIMD lanes, the modules linked without those options, and gives the same
# results bit for bit.
echo "== a compiler without x86's instruction sets and GNU ld"
export KAVRIMO_PKG_ROOT=$root/foreign
mkdir -p "$KAVRIMO_PKG_ROOT"
cp "$root/reference.mat" "$KAVRIMO_PKG_ROOT/"
KAVRIMO_CXX_LOG=$root/foreign_cxx.log
CXX=$here/logging_cxx.sh KAVRIMO_CXX_FOREIGN=1 run_stages install use uninstall
check_nothing_left
compiles=$(count_compiles .)
lanes=$(count_compiles '-DKAVRIMO_LANES|-mavx|-msse|-mfma')
if [ "$compiles" -eq 0 ] || [ "$lanes" -ne 0 ]; then
  echo "FAIL  the foreign compiler compiled $compiles files, $lanes with the SIMD lanes or their flags"
  exit 1
fi
echo "ok    $compiles files compiled by it, none with the SIMD lanes or their flags"
links=$(count_links .)
gnu=$(count_links '-Wl,(--exclude-libs|--no-undefined)')
if [ "$links" -eq 0 ] || [ "$gnu" -ne 0 ]; then
  echo "FAIL  the foreign compiler linked $links modules, $gnu with GNU ld's options"
  exit 1
fi
echo "ok    $links modules linked by it, without GNU ld's options"

# The Makefile as GCC for 64-bit Windows runs it (Octave's own compiler
# there), in a dry run with the MinGW-w64 cross compiler: every AVX file gets
# the assembler's unaligned moves, and no other file does.
mingw=$(command -v x86_64-w64-mingw32-g++-win32 || true)
if [ "${KAVRIMO_EXPECT_LANES:-1}" = 0 ]; then
  echo "skip  the Windows dry run: the package has no AVX files (built without the lanes)"
  exit 0
fi
if [ -z "$mingw" ]; then
  echo "skip  no MinGW-w64 compiler (g++-mingw-w64-x86-64-win32) for the Windows dry run"
  exit 0
fi
mkdir -p "$root/dry"
tar xzf "$KAVRIMO_PACKAGE" -C "$root/dry"
lines=$(cd "$root"/dry/*/src && CXX=$mingw make -n -B | grep -E -- '(^| )-c( |$)' || true)
avx=$(grep -c -- '-mavx' <<<"$lines" || true)
unaligned=$(grep -c -- '-mavx.*-Wa,-muse-unaligned-vector-move' <<<"$lines" || true)
moves=$(grep -c -- '-Wa,-muse-unaligned-vector-move' <<<"$lines" || true)
if [ "$avx" -eq 0 ] || [ "$unaligned" -ne "$avx" ] || [ "$moves" -ne "$avx" ]; then
  echo "FAIL  for Windows: $avx AVX files, $unaligned of them and $moves files in all with unaligned moves"
  exit 1
fi
echo "ok    for Windows: the $avx AVX files, and only they, with unaligned moves"
