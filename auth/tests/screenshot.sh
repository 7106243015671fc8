#!/usr/bin/env bash
# Saves a picture of the Auth dialog on a scripted locked drive, as the README
# shows it: auth/tests/screenshot.sh [OUT.png [LANGUAGE]] (default docs/auth.png,
# in Japanese; e.g. docs/auth-en.png en for English).
# Needs a configured build tree (cmake --preset default).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-docs/auth.png}
mkdir -p "$(dirname "$out")"
cmake --build build --target auth_screenshot orsel_catalogues -j2 >/dev/null
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" build/auth/tests/auth_screenshot "$out" ${2:+"$2"}
