#!/usr/bin/env bash
# The units as systemd reads them: systemd-analyze verify finds nothing to
# say (but that orsel is not installed yet), orsel-unlock.service runs before
# the local file systems with the password piped from systemd-ask-password,
# and the reminder runs orsel remind at login and hourly, exit 4 no failure.
# Exits 77 (skipped) where systemd-analyze is missing or cannot run here.
#   systemd_units_test.sh UNIT...
set -uo pipefail
if ! command -v systemd-analyze >/dev/null; then
  echo "skipped: no systemd-analyze (package systemd)"
  exit 77
fi
# The manual pages are checked with the package, not here.
if ! systemd-analyze verify --man=no /lib/systemd/system/sysinit.target >/dev/null 2>&1; then
  echo "skipped: systemd-analyze verify cannot run here: $(systemd-analyze verify --man=no /lib/systemd/system/sysinit.target 2>&1 | head -n 3)"
  exit 77
fi
failed=0
for unit in "$@"; do
  said=$(systemd-analyze verify --man=no "$unit" 2>&1)
  status=$?
  if [ $status -ne 0 ] && [ -n "$said" ] && ! grep -v -q 'Command /.*/orsel is not executable' <<<"$said"; then
    status=0 said=""
  fi
  if [ $status -ne 0 ] || [ -n "$said" ]; then
    echo "$unit: systemd-analyze verify (status $status): $said"
    failed=1
  fi
  if [ "$(basename "$unit")" = orsel-unlock.service ]; then
    exec_start=$(cat "$unit")
    grep -q '^Before=.*local-fs-pre.target' <<<"$exec_start" || { echo "$unit: not before local-fs-pre.target"; failed=1; }
    grep -q "^ExecStart=.*systemd-ask-password [^|]*| [^ ]*/orsel unlock'\$" <<<"$exec_start" ||
      { echo "$unit: the password does not reach orsel unlock through a pipe"; failed=1; }
  fi
  case "$(basename "$unit")" in
    orsel-remind.service) expected=('^Type=oneshot$' "^ExecStart=/[^ ]*/orsel remind\$" '^SuccessExitStatus=4$') ;;
    orsel-remind.timer) expected=('^OnStartupSec=' '^OnCalendar=hourly$' '^Persistent=true$' '^WantedBy=timers.target$') ;;
    *) expected=() ;;
  esac
  for line in "${expected[@]}"; do
    grep -q "$line" "$unit" || { echo "$unit: no line $line"; failed=1; }
  done
done
exit $failed
