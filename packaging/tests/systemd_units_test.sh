#!/usr/bin/env bash
# The units as systemd reads them: systemd-analyze verify finds nothing to
# say, and orsel-unlock.service runs before the local file systems with the
# password asked by orsel itself through systemd-ask-password, no drive
# at boot no failure, and a start timeout; the reminder runs orsel remind at
# login and hourly, exit 4 no failure; the watch runs orsel watch with the
# desktop session, and stops with it; the metrics service writes the
# node exporter's file every minute, hardened. Exits 77 (skipped) where
# systemd-analyze is missing or cannot run here.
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
# Until installed, the unit's program is the build's (ORSEL_PROGRAM): verify
# a copy that names it.
copies=$(mktemp -d)
trap 'rm -rf "$copies"' EXIT
for unit in "$@"; do
  verified=$unit
  if [ -n "${ORSEL_PROGRAM:-}" ]; then
    verified=$copies/$(basename "$unit")
    sed "s|^ExecStart=[^ ]*/orsel |ExecStart=$ORSEL_PROGRAM |" "$unit" >"$verified"
  fi
  said=$(systemd-analyze verify --man=no "$verified" 2>&1)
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
    grep -q "^ExecStart=[^ ]*/orsel unlock --ask-password" <<<"$exec_start" ||
      { echo "$unit: orsel unlock does not ask the password itself"; failed=1; }
    grep -q '^SuccessExitStatus=4$' <<<"$exec_start" || { echo "$unit: no drive fails the unit"; failed=1; }
    grep -q '^TimeoutStartSec=[1-9]' <<<"$exec_start" || { echo "$unit: no start timeout"; failed=1; }
  fi
  case "$(basename "$unit")" in
    orsel-remind.service) expected=('^Type=oneshot$' "^ExecStart=/[^ ]*/orsel remind\$" '^SuccessExitStatus=4$') ;;
    orsel-metrics.service)
      expected=('^Type=oneshot$' "^ExecStart=/[^ ]*/orsel metrics --output /var/lib/prometheus/node-exporter/orsel.prom\$"
                '^ConditionPathIsDirectory=/var/lib/prometheus/node-exporter$' '^NoNewPrivileges=yes$'
                '^ProtectSystem=' '^PrivateNetwork=yes$') ;;
    orsel-metrics.timer) expected=('^OnUnitActiveSec=1min$' '^WantedBy=timers.target$') ;;
    orsel-remind.timer) expected=('^OnStartupSec=' '^OnCalendar=hourly$' '^Persistent=true$' '^WantedBy=timers.target$') ;;
    orsel-watch.service)
      expected=("^ExecStart=/[^ ]*/orsel watch\$" '^PartOf=graphical-session.target$'
                '^WantedBy=graphical-session.target$' '^KillMode=process$') ;;
    *) expected=() ;;
  esac
  for line in "${expected[@]}"; do
    grep -q "$line" "$unit" || { echo "$unit: no line $line"; failed=1; }
  done
done
exit $failed
