#!/usr/bin/env bash
# Runs watch_test.py on a private session bus of its own.
#   run_watch_test.sh ORSEL ORSEL_VDRIVE_TEST_BUILD [unittest arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for need in dbus-run-session /usr/bin/python3; do
  command -v "$need" >/dev/null || { echo "skipped: $need missing"; exit 77; }
done
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || { echo "skipped: python3-gi missing"; exit 77; }
unset PKEXEC_UID SUDO_UID
exec dbus-run-session -- /usr/bin/python3 "$here/watch_test.py" "$@"
