#!/usr/bin/env bash
# orsel starts with the libraries a status needs and no more: libc, the
# device-control library and libsodium, which that library hashes keys
# with. Neither orsel nor the library loads libstdc++.so or libgcc_s.
#   check_runtime_libraries.sh PROGRAM
set -euo pipefail
loaded=$(ldd "$1" | awk '$1 != "linux-vdso.so.1" { print $1 }' | sed 's|.*/||')
[ -n "$loaded" ] || { echo "$1: ldd listed nothing"; exit 1; }
extra=$(grep -v -x -E 'libc\.so\.6|liborselctrl\.so\.1|libsodium\.so\.[0-9]+|ld-linux-x86-64\.so\.2|ld-linux[-.a-z0-9_]*\.so\.[0-9]+' <<<"$loaded" || true)
if [ -n "$extra" ]; then
  echo "$1 loads more at start than libc, liborselctrl and libsodium:"
  echo "$extra"
  exit 1
fi
