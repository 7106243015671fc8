#!/usr/bin/env bash
# orsel loads libsystemd (dlopen) only for the commands that talk to the
# session bus: the others start without it and the libraries it pulls in.
#   check_no_libsystemd.sh PROGRAM
set -euo pipefail
needed=$(readelf -d "$1" | awk '/\(NEEDED\)/ { print $NF }')
[ -n "$needed" ] || { echo "$1: no NEEDED entries read"; exit 1; }
if grep -E 'libsystemd' <<<"$needed"; then
  echo "$1 names libsystemd as NEEDED (above)"
  exit 1
fi
# Nor through another library: what the loader maps for a status.
if ldd "$1" | grep -E 'libsystemd|liblz4|liblzma|libzstd|libgcrypt|libcap'; then
  echo "$1 loads libsystemd or its libraries at start (above)"
  exit 1
fi
