# The Debian packages each command needs, in one place, and need_packages,
# which installs them. scripts/demo.sh installs the build's and the demo's;
# scripts/test.sh adds the tests'; .ci/run removes the build's and the demo's
# that the base image lacks, so that the demo is seen to install them itself.

# What every build of the Octave module needs: CMake, a C++20 compiler,
# fast_float (header-only) for the reader's number parser, Octave and its
# development files (mkoctfile, mex.h).
KAVRIMO_BUILD_PACKAGES=(cmake make g++ libfast-float-dev octave liboctave-dev)
# What the demo adds: gnuplot, ghostscript and a font, with which Octave
# prints its PNG plots with no display.
KAVRIMO_DEMO_PACKAGES=(gnuplot-nox ghostscript fonts-freefont-otf)
# What the tests add: GoogleTest; Google Benchmark, so that the benchmarks
# keep compiling; Octave's parallel package, which kavrimo_batch uses for
# every core (its test compares the parallel run with the serial one), and
# its io package (csv2cell reads the flatfile back); clang with its sanitizer
# and libFuzzer runtimes; the MinGW-w64 cross compiler (the win32-thread one)
# and Wine for kavrimo.mexw64; unzip, which reads the Windows zip in its tests
# as a user's tools do.
KAVRIMO_TEST_PACKAGES=(libgtest-dev libbenchmark-dev octave-parallel octave-io clang libclang-rt-dev
                       g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64 unzip)
# What the base image of the machines the project runs on already holds, of
# the lists above: never removed.
KAVRIMO_BASE_PACKAGES=(cmake make g++ libgtest-dev libbenchmark-dev clang)

# need_packages PKG...: makes sure the Debian packages are installed. As root
# it installs what is missing (non-interactively); otherwise it prints the
# exact apt-get line and exits.
need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq </dev/null
    apt-get install -y -qq "${missing[@]}" </dev/null
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# demo_only_packages: the build's and the demo's packages that the base image
# lacks, one a line (what .ci/run removes before running the demo).
demo_only_packages() {
  local p b base
  for p in "${KAVRIMO_BUILD_PACKAGES[@]}" "${KAVRIMO_DEMO_PACKAGES[@]}"; do
    base=""
    for b in "${KAVRIMO_BASE_PACKAGES[@]}"; do [ "$p" = "$b" ] && base=yes; done
    [ -n "$base" ] || echo "$p"
  done
}
