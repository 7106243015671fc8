#!/bin/sh
# The library is the piece a vendor replaces: a copy of its folder alone, with
# nothing else of the project in reach, configures and builds warning-free.
#   builds_alone.sh LIBRARY_FOLDER CXX_COMPILER
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$1" "$work/orselctrl"
if ! cmake -S "$work/orselctrl" -B "$work/build" -DCMAKE_CXX_COMPILER="$2" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >"$work/log" 2>&1 ||
   ! cmake --build "$work/build" -j2 >>"$work/log" 2>&1; then
  cat "$work/log"
  exit 1
fi
for built in liborselctrl.so.1 orsel-vdrive test-build/liborselctrl.so.1 test-build/orsel-vdrive; do
  [ -e "$work/build/$built" ] || { echo "not built: $built"; exit 1; }
done
echo "builds alone"
