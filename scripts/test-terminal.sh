#!/usr/bin/env bash
# The terminal side alone, as a server without a desktop builds it: the
# library, the drive's rules, orsel and their tests, configured with
# wxWidgets out of reach (find_package refuses it), warnings as errors.
# Builds in build-terminal/ and runs its tests.
#   scripts/test-terminal.sh [ci]   ci: only what a package ships, and only the
#                                   tests that differ without the desktop (the
#                                   rest run in the plain lane)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-terminal -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DORSEL_DESKTOP=OFF -DCMAKE_DISABLE_FIND_PACKAGE_wxWidgets=ON -DORSEL_BUILD_TESTS=ON >/dev/null
if grep -q '^wxWidgets_' build-terminal/CMakeCache.txt; then
  echo "test-terminal.sh: the terminal side looked for wxWidgets" >&2
  exit 1
fi
selection=()
if [ "${1:-}" = ci ]; then
  # What the install and these tests need; the staged install fails on anything left out.
  cmake --build build-terminal -j"$(nproc)" --target orselctrl orsel-vdrive orselctrl-conformance orsel orsel_man_pages \
    orsel_catalogues
  selection=(-R '^(layering|version_in_step|packaging_.*)$' --no-tests=error)
else
  cmake --build build-terminal -j"$(nproc)"
fi
export ORSEL_VDRIVE_DIR
ORSEL_VDRIVE_DIR=$(mktemp -d)
trap 'rm -rf "$ORSEL_VDRIVE_DIR"' EXIT
ctest --test-dir build-terminal --output-on-failure -j"$(($(nproc) * 2))" "${selection[@]}"
