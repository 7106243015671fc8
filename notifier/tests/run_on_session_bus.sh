#!/usr/bin/env bash
# Runs a notification test on a private session bus of its own.
#   run_on_session_bus.sh TEST.py ORSEL ORSEL_VDRIVE_TEST_BUILD [unittest arguments]
set -euo pipefail
for need in dbus-run-session /usr/bin/python3; do
  command -v "$need" >/dev/null || { echo "skipped: $need missing"; exit 77; }
done
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || { echo "skipped: python3-gi missing"; exit 77; }
# The drives and the state are the tests' own, even under sudo.
unset PKEXEC_UID SUDO_UID
exec dbus-run-session -- /usr/bin/python3 "$@"
