#!/usr/bin/env bash
# Installs, builds and runs every test: the GUI tests under Xvfb, then the
# dialog tests again on a headless Wayland compositor (scripts/test-wayland.sh).
# ORSEL_PRESET=asan runs the same suite with AddressSanitizer and UBSan, on
# X11 alone: what the Wayland lane checks is what the compositor sees, which
# the sanitizers do not change.
#   scripts/test.sh [build|test]   only that half (CI times them apart)
set -euo pipefail
cd "$(dirname "$0")/.."
phase=${1:-all}
preset=${ORSEL_PRESET:-default}
build_dir=build
[ "$preset" = default ] || build_dir="build-$preset"
if [ "$phase" != test ]; then
  bash scripts/install-deps.sh
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$(nproc)"
fi
[ "$phase" != build ] || exit 0
export ORSEL_VDRIVE_DIR
ORSEL_VDRIVE_DIR=$(mktemp -d)
trap 'rm -rf "$ORSEL_VDRIVE_DIR"' EXIT
# Most tests wait on windows, terminals or the bus more than they compute:
# twice as many as there are cores.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$build_dir" --output-on-failure -LE wayland \
  -j"$(($(nproc) * 2))"
case "$preset" in
  *asan) ;;
  *) bash scripts/test-wayland.sh ;;
esac
