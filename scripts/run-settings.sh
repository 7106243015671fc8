#!/usr/bin/env bash
# Installs what is needed, builds, and opens Settings on a virtual drive.
# The drive lives in $ORSEL_VDRIVE_DIR, else in the per-user default folder;
# a first run there creates one new drive named "demo".
# Without a display, Settings is opened under Xvfb for a few seconds and a
# screenshot is saved instead. The language follows the environment
# (LANG=en_US.UTF-8 scripts/run-settings.sh shows English); SHOT names the
# screenshot's file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target Settings Auth orsel-vdrive orsel_catalogues
vdrive=build/orselctrl/orsel-vdrive
if [ -z "$("$vdrive" list)" ]; then
  "$vdrive" create --clock-valid demo
fi
echo "Virtual drives:"
"$vdrive" list
if [ -n "${DISPLAY:-}" ]; then
  exec build/settings/Settings
fi
shot=${SHOT:-build/settings-screenshot.png}
echo "No display: opening Settings under Xvfb and saving $shot"
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
  build/settings/Settings & pid=$!
  sleep 4
  import -window root "$1" || true
  kill "$pid" 2>/dev/null || true' _ "$shot"
echo "Saved $shot"
