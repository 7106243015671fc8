#!/usr/bin/env bash
# orsel list and status on drive folders no dialog would meet: more drives
# than the library's handle table keeps by default, and a drive of 2^63
# sectors, whose bytes do not fit 64 bits.
#   list_every_drive.sh ORSEL ORSEL_VDRIVE
set -euo pipefail
orsel=$1 vdrive=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ORSEL_VDRIVE_DIR=$root/drives LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
fail() { echo "FAIL: $*" >&2; exit 1; }

"$vdrive" create --clock-valid d0000 >/dev/null
for i in $(seq -w 1 1099); do cp -p "$ORSEL_VDRIVE_DIR/d0000.vdrive" "$ORSEL_VDRIVE_DIR/d$i.vdrive"; done
"$orsel" list --json >"$root/list.json" 2>"$root/list.err" || fail "list: exit $?: $(head -3 "$root/list.err")"
[ ! -s "$root/list.err" ] || fail "list said: $(head -3 "$root/list.err")"
/usr/bin/python3 - "$root/list.json" <<'PY' || fail "list --json"
import json, sys
drives = json.load(open(sys.argv[1]))["drives"]
assert [d["index"] for d in drives] == list(range(1100)), len(drives)
assert all("error" not in d and d["totalBytes"] > 0 for d in drives), [d for d in drives if "error" in d][:1]
PY
[ "$("$orsel" list | wc -l)" = 1100 ] || fail "list: not a line per drive"
"$orsel" status --drive 1099 --json >/dev/null || fail "status --drive 1099: exit $?"

rm -rf "$ORSEL_VDRIVE_DIR"
"$vdrive" create --sectors 9223372036854775808 big >/dev/null
"$vdrive" create small >/dev/null
status=0
"$orsel" list --json >"$root/list.json" 2>"$root/list.err" || status=$?
[ "$status" = 1 ] || fail "list of a damaged drive: exit $status"
/usr/bin/python3 - "$root/list.json" <<'PY' || fail "list --json of a damaged drive: $(cat "$root/list.json")"
import json, sys
big, small = json.load(open(sys.argv[1]))["drives"]
assert big == {"index": 0, "error": "ドライブの領域情報が壊れています。"}, big
assert small["index"] == 1 and "error" not in small, small
PY
status=0
"$orsel" status --drive 0 --json >"$root/status.json" 2>"$root/status.err" || status=$?
[ "$status" = 1 ] || fail "status of a damaged drive: exit $status"
[ ! -s "$root/status.json" ] || fail "status of a damaged drive wrote: $(cat "$root/status.json")"
grep -qx 'orsel: ドライブの領域情報が壊れています。' "$root/status.err" || fail "status said: $(cat "$root/status.err")"
echo "ok"
