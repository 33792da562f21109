#!/bin/sh
# The machine's C++ compiler ($KAVRIMO_REAL_CXX), each call logged to
# $KAVRIMO_CXX_LOG as one line of arguments. With KAVRIMO_CXX_FOREIGN=1 it
# stands for the compiler of another platform (Arm macOS, say), as far as the
# Octave package's Makefile can tell: it refuses x86's instruction-set flags
# and the GNU ld options that the Makefile adds (not -Bsymbolic, which this
# machine's mkoctfile passes on its own).
echo "$*" >> "$KAVRIMO_CXX_LOG"
if [ "${KAVRIMO_CXX_FOREIGN:-0}" = 1 ]; then
  for arg in "$@"; do
    case $arg in
      -msse*|-mavx*|-mfma|-mno-fma|-Wl,--exclude-libs*|-Wl,--no-undefined)
        echo "logging_cxx: unrecognized command-line option '$arg'" >&2
        exit 1
        ;;
    esac
  done
fi
exec $KAVRIMO_REAL_CXX "$@"
