#!/usr/bin/env bash
# The dialog tests natively on Wayland: the programs' own GUI tests and the
# system tests of Settings and Auth (CTest label `wayland`), each on a
# headless compositor of its own (scripts/wayland-session.sh), with no X
# server reachable. Runs on the build scripts/test.sh made for ORSEL_PRESET.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${ORSEL_PRESET:-default}
build_dir=build
[ "$preset" = default ] || build_dir="build-$preset"
unset DISPLAY XAUTHORITY
export ORSEL_VDRIVE_DIR
ORSEL_VDRIVE_DIR=$(mktemp -d)
trap 'rm -rf "$ORSEL_VDRIVE_DIR"' EXIT
# As in the X11 lane: the tests wait more than they compute.
ctest --test-dir "$build_dir" --output-on-failure -L wayland -j"$(($(nproc) * 2))"
