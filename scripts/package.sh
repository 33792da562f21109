#!/usr/bin/env bash
# Builds the release artefacts into dist/:
#   dist/kavrimo-<version>.tar.gz        the Octave package (pkg install), from build/
#   dist/kavrimo-<version>-win64.zip     MATLAB on 64-bit Windows, from build-windows/
#   bash scripts/package.sh [octave] [windows]     (both when none is named)
# The builds are configured as scripts/test.sh configures them; the version
# is CMake's project(VERSION), as the build recorded it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
parts=("$@")
[ "${#parts[@]}" -eq 0 ] && parts=(octave windows)
jobs=${KAVRIMO_JOBS:-$(nproc)}
mkdir -p dist

# version_of BUILD_DIR: the project's version recorded in that build's cache.
version_of() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

for part in "${parts[@]}"; do
  case "$part" in
    octave)
      need_packages "${KAVRIMO_BUILD_PACKAGES[@]}"
      cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
      cmake --build build -j"$jobs" --target kavrimo_octave_package
      file=kavrimo-$(version_of build).tar.gz
      cp build/package/"$file" dist/
      ;;
    windows)
      need_packages cmake make libfast-float-dev g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
      cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
        -DKAVRIMO_MEX_FIXTURE="$PWD/build/tests/windows/mex_fixture.txt" >/dev/null
      cmake --build build-windows -j"$jobs" --target kavrimo_win64_zip
      file=kavrimo-$(version_of build-windows)-win64.zip
      cp build-windows/package/"$file" dist/
      ;;
    *)
      echo "usage: $0 [octave] [windows]" >&2
      exit 2
      ;;
  esac
  echo "dist/$file"
done
