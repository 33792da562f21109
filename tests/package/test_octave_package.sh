#!/usr/bin/env bash
# The Octave package as a user gets it: pkg install into a temporary prefix,
# pkg load, the same results as the build tree's, pkg uninstall leaving
# nothing behind. Each stage of octave_package_stage.m in its own Octave.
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

for stage in reference install use uninstall; do
  echo "== $stage"
  KAVRIMO_STAGE=$stage "$octave" --no-gui --no-window-system --norc --no-history --quiet \
    "$here/octave_package_stage.m"
done

# Nothing of the package is left under the prefix, nor in the package lists.
left=$(find "$root/share" "$root/arch" -mindepth 1 2>/dev/null)
if [ -n "$left" ]; then
  echo "FAIL  pkg uninstall left: $left"
  exit 1
fi
if grep -l kavrimo "$root/local_list" "$root/global_list" 2>/dev/null; then
  echo "FAIL  a package list still names kavrimo"
  exit 1
fi
echo "ok    pkg uninstall left nothing under the prefix"
