#!/usr/bin/env bash
# Installs, builds and runs every test (GUI tests under Xvfb).
# ORSEL_PRESET=asan runs the same suite with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
preset=${ORSEL_PRESET:-default}
cmake --preset "$preset"
cmake --build --preset "$preset" -j"$(nproc)"
build_dir=build
[ "$preset" = default ] || build_dir="build-$preset"
export ORSEL_VDRIVE_DIR
ORSEL_VDRIVE_DIR=$(mktemp -d)
trap 'rm -rf "$ORSEL_VDRIVE_DIR"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
