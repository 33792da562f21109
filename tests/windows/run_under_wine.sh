#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix and passes its exit
# code through:
#   run_under_wine.sh WINE WINESERVER PREFIX PROGRAM [ARG...]
# The prefix (created on first use, 64-bit, headless) lives in PREFIX; its
# server is stopped at the end, and no other. Wine's crash debugger is
# disabled, so that a crash ends the program with a failing exit code instead
# of a debugger session that can exit 0. TMPDIR is the same for every call on
# the prefix, so that `wineserver -k` finds the server that the program used.
set -uo pipefail
if [ "$#" -lt 4 ]; then
  echo "usage: $0 WINE WINESERVER PREFIX PROGRAM [ARG...]" >&2
  exit 2
fi
wine=$1 wineserver=$2 prefix=$3
shift 3

mkdir -p "$prefix/tmp"
export WINEPREFIX=$prefix
export WINEARCH=win64
export WINEDEBUG=-all
# No crash debugger; no Mono or Gecko installer when the prefix is made.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
export TMPDIR=$prefix/tmp
unset DISPLAY WAYLAND_DISPLAY

# A new prefix is made first, quietly: making one prints notes on stderr.
if [ ! -f "$prefix/system.reg" ]; then
  "$wine" wineboot.exe --init </dev/null >/dev/null 2>&1
fi
"$wine" "$@" </dev/null
rc=$?
"$wineserver" -k 2>/dev/null
"$wineserver" -w 2>/dev/null
exit "$rc"
