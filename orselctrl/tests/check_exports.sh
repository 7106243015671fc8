#!/bin/sh
# The library exports the 18 operations and nothing else, under a versioned
# SONAME, and needs no GUI library.
set -eu
lib=$1
symbols=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
count=$(printf '%s\n' "$symbols" | grep -c '^ORSEL_')
others=$(printf '%s\n' "$symbols" | grep -v '^ORSEL_' || true)
[ "$count" -eq 18 ] || { echo "expected 18 ORSEL_ symbols, found $count"; exit 1; }
[ -z "$others" ] || { echo "unexpected exports:"; echo "$others"; exit 1; }
readelf -d "$lib" | grep -q 'Library soname: \[liborselctrl\.so\.1\]' || { echo "SONAME is not liborselctrl.so.1"; exit 1; }
if readelf -d "$lib" | grep NEEDED | grep -qi 'wx\|gtk'; then echo "depends on a GUI library"; exit 1; fi
echo "exports ok"
