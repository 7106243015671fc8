#!/usr/bin/env bash
# Runs the system tests on a display and accessibility bus of their own:
#   run_e2e.sh SETTINGS AUTH ORSEL_VDRIVE SHOTS_DIR [unittest arguments]
# The X server picks a free display itself (-displayfd), so parallel runs
# never share one; with ORSEL_E2E_WAYLAND=1 they run on the Wayland
# compositor that scripts/wayland-session.sh started around this script. The
# programs run on the test build of the library, and the drives are made with
# the test-build tool beside ORSEL_VDRIVE (test-build/), so that the tests can
# script failures and move time.
set -euo pipefail
test_build=$(cd "$(dirname "$3")" && pwd)/test-build
if [ ! -x "$test_build/orsel-vdrive" ] || [ ! -e "$test_build/liborselctrl.so.1" ]; then
  echo "run_e2e.sh: no test build of the library and tool in $test_build" >&2
  exit 1
fi
export LD_LIBRARY_PATH=$test_build${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
for program in "$1" "$2"; do
  if [[ "$(ldd "$program")" != *"liborselctrl.so.1 => $test_build/"* ]]; then
    echo "run_e2e.sh: $program does not load the test build of the library" >&2
    exit 1
  fi
done
export ORSEL_E2E_SETTINGS=$1 ORSEL_E2E_AUTH=$2 ORSEL_E2E_VDRIVE=$test_build/orsel-vdrive ORSEL_E2E_SHOTS=$4
# The drives are the tests' own, even under sudo.
unset PKEXEC_UID SUDO_UID
shift 4
here=$(cd "$(dirname "$0")" && pwd)
if [ "${ORSEL_E2E_WAYLAND:-}" = 1 ]; then
  # On the compositor scripts/wayland-session.sh started around this script.
  if [ -z "${WAYLAND_DISPLAY:-}" ] || [ -z "${SWAYSOCK:-}" ]; then
    echo "run_e2e.sh: ORSEL_E2E_WAYLAND=1 needs scripts/wayland-session.sh around it" >&2
    exit 1
  fi
  unset DISPLAY
else
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayfile" &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; rm -f "$displayfile"' EXIT
  # Generous: a loaded machine may take long to start the server.
  for _ in $(seq 600); do
    [ -s "$displayfile" ] && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$displayfile" ] || { echo "run_e2e.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$displayfile")"
  unset XAUTHORITY
fi
cd "$here"
# The system's Python carries the accessibility bindings.
set +e
# The accessibility bus must be up before the first program starts, or that
# program never joins it.
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount"
  exec /usr/bin/python3 -m unittest -v "$@"' _ "$@" 2>&1 |
  grep -v -E 'Gtk-|dbus-daemon|SpiRegistry|DeprecationWarning|ret = func'
exit "${PIPESTATUS[0]}"
