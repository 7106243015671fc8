#!/usr/bin/env bash
# Runs a command on a headless Wayland compositor (sway) of its own:
#   wayland-session.sh [--output WIDTHxHEIGHT@SCALE] COMMAND...
# The one output is 1280x1024 at scale 1 unless told (Xvfb's screen in the
# X11 lane). The command gets a private XDG_RUNTIME_DIR, WAYLAND_DISPLAY,
# SWAYSOCK (the compositor's IPC, for its window tree) and GDK_BACKEND=wayland,
# and no X server: DISPLAY is unset and the compositor runs no Xwayland. The
# compositor ends with the command, on every way out.
set -euo pipefail
output=1280x1024@1
if [ "${1:-}" = --output ]; then
  output=$2
  shift 2
fi
if [ $# -eq 0 ] || [[ ! "$output" =~ ^[0-9]+x[0-9]+@[0-9.]+$ ]]; then
  echo "usage: wayland-session.sh [--output WIDTHxHEIGHT@SCALE] COMMAND..." >&2
  exit 2
fi
command -v sway >/dev/null || { echo "wayland-session.sh: sway is not installed" >&2; exit 1; }

runtime=$(mktemp -d)
sway_pid=
finish() {
  if [ -n "$sway_pid" ]; then
    kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

cat >"$runtime/config" <<EOF
output HEADLESS-1 resolution ${output%@*} scale ${output#*@}
xwayland disable
EOF
# sway refuses to run as root: as root it runs as nobody, in a folder only
# nobody and root can enter. The command has a runtime folder of its own
# (the session bus, dconf and at-spi refuse one another user owns) and finds
# the compositor by the socket's full path.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  mkdir -m 700 "$runtime/run"
  chown nobody:nogroup "$runtime/run"
  chmod 711 "$runtime"
else
  mkdir -m 700 "$runtime/run"
fi
mkdir -m 700 "$runtime/client"
compositor_runtime=$runtime/run
# The compositor dies with this script even when the script is killed
# outright (a test's timeout). Asked for after the change of user, which
# would clear it.
die_with_parent='
import ctypes, os, sys
ctypes.CDLL(None, use_errno=True).prctl(1, 15)  # PR_SET_PDEATHSIG, SIGTERM
if os.getppid() != int(sys.argv[1]):
    sys.exit(1)
os.execvp(sys.argv[2], sys.argv[2:])'
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK XAUTHORITY
env HOME="$runtime" XDG_RUNTIME_DIR="$compositor_runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_user[@]}" /usr/bin/python3 -c "$die_with_parent" "$$" sway -c "$runtime/config" >"$runtime/sway.log" 2>&1 &
sway_pid=$!

ready() {
  local socket
  socket=$(find "$compositor_runtime" -maxdepth 1 -name 'sway-ipc.*.sock' -print -quit 2>/dev/null)
  [ -n "$socket" ] && SWAYSOCK=$socket swaymsg -t get_outputs >/dev/null 2>&1 && echo "$socket"
}
# Generous: a loaded machine may take long to start it.
for _ in $(seq 600); do
  SWAYSOCK=$(ready) && break
  kill -0 "$sway_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "${SWAYSOCK:-}" ]; then
  echo "wayland-session.sh: sway did not start:" >&2
  cat "$runtime/sway.log" >&2
  exit 1
fi
WAYLAND_DISPLAY=$(find "$compositor_runtime" -maxdepth 1 -type s -name 'wayland-*' -print -quit)
export XDG_RUNTIME_DIR=$runtime/client SWAYSOCK WAYLAND_DISPLAY GDK_BACKEND=wayland
status=0
"$@" || status=$?
exit "$status"
