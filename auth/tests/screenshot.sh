#!/usr/bin/env bash
# Saves a picture of the Auth dialog on a scripted locked drive, as the README
# shows it: auth/tests/screenshot.sh [OUT.png] (default docs/auth.png).
# Needs a configured build tree (cmake --preset default).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-docs/auth.png}
mkdir -p "$(dirname "$out")"
cmake --build build --target auth_screenshot -j2 >/dev/null
xvfb-run -a -s "-screen 0 1024x768x24" build/auth/tests/auth_screenshot "$out"
