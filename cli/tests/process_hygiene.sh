#!/usr/bin/env bash
# orsel's care for its own process, seen from outside:
#   process_hygiene.sh ORSEL ORSEL_VDRIVE
# a --password-fd that names no open descriptor is a usage error before
# anything is done; while orsel waits for a password it writes no core file
# (limit 0) and is not dumpable (the /proc entries of a user's process are
# then root's, so not even its own user reads its memory).
set -euo pipefail
orsel=$1 vdrive=$2
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export ORSEL_VDRIVE_DIR=$work/drives LANG=C.UTF-8 LANGUAGE=
unset PKEXEC_UID SUDO_UID
fail() { echo "FAIL: $*" >&2; exit 1; }

# As root, the programs run as nobody, from a folder nobody reaches (the build
# tree may be in a folder only root enters), so that dumpability shows.
as=()
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  mkdir "$work/bin"
  cp "$orsel" "$vdrive" "$work/bin/"
  library=$(ldd "$orsel" | awk '/liborselctrl\.so\.1 => / { print $3 }')
  [ -n "$library" ] && cp "$library" "$work/bin/"
  orsel=$work/bin/$(basename "$orsel") vdrive=$work/bin/$(basename "$vdrive")
  export LD_LIBRARY_PATH=$work/bin
  chmod 0755 "$work" "$work/bin"
  chown 65534:65534 "$work"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi

"${as[@]}" "$vdrive" create --clock-valid one >/dev/null
before=$(cksum <"$ORSEL_VDRIVE_DIR/one.vdrive")

code=0
"${as[@]}" "$orsel" setup --limit 3 --erase-after off --password-fd 77 >"$work/out" 2>"$work/err" || code=$?
[ "$code" = 2 ] || fail "--password-fd 77: exit $code, not 2: $(cat "$work/err")"
grep -q 77 "$work/err" || fail "--password-fd 77: the message does not name it: $(cat "$work/err")"
[ "$(cksum <"$ORSEL_VDRIVE_DIR/one.vdrive")" = "$before" ] || fail "--password-fd 77: the drive was changed"

# A password descriptor that stays open and empty: orsel waits at the password.
mkfifo "$work/fifo"
exec 3<>"$work/fifo"
"${as[@]}" "$orsel" setup --limit 3 --erase-after off --password-fd 3 </dev/null >/dev/null 2>&1 &
pid=$!
core_limit() { awk '/^Max core file size/ { print $5 " " $6 }' "/proc/$pid/limits" 2>/dev/null; }
seen=
# Generous: done as soon as the limit shows, however slow the start.
for _ in $(seq 1200); do
  kill -0 "$pid" 2>/dev/null || fail "orsel ended instead of waiting for the password"
  if [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$orsel")" ] && [ "$(core_limit)" = "0 0" ]; then
    seen=yes
    break
  fi
  sleep 0.05
done
[ -n "$seen" ] || fail "orsel runs with a core file size limit of '$(core_limit)', not 0"
if [ "$(stat -c %u "/proc/$pid")" != 0 ] || [ "${#as[@]}" != 0 ]; then
  owner=$(stat -c %u "/proc/$pid/status")
  [ "$owner" = 0 ] || fail "orsel is dumpable: its /proc entries are uid $owner's"
else
  echo "orsel runs as root here: its dumpability is not seen from outside"
fi
echo "process hygiene held"
