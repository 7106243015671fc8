#!/usr/bin/env bash
# orsel runs where no desktop is installed: it loads no toolkit library.
#   check_no_toolkit.sh PROGRAM
set -euo pipefail
loaded=$(ldd "$1")
if grep -E 'libwx_|libgtk|libgdk|libX11|libglib' <<<"$loaded"; then
  echo "$1 loads a toolkit library (above)"
  exit 1
fi
grep -q 'liborselctrl.so.1' <<<"$loaded" || { echo "$1 does not load liborselctrl.so.1"; exit 1; }
