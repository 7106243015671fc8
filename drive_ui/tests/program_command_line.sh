#!/bin/sh
# Settings and Auth answer --help and a mistaken command line on the terminal,
# with their exit status, and open no window: they run here without a display.
#   program_command_line.sh SETTINGS AUTH
set -u
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY LANG=C.UTF-8 LC_ALL= LANGUAGE= "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
}

for program in "$1:Settings" "$2:Auth"; do
  path=${program%:*} name=${program##*:}
  run "$path" --help
  [ "$status" = 0 ] || fail "$name --help: exit status $status"
  [ "$(head -1 "$tmp/out")" = "使い方: $name [--drive N]" ] || fail "$name --help: $(head -1 "$tmp/out")"
  [ ! -s "$tmp/err" ] || fail "$name --help: $(cat "$tmp/err")"

  for args in "--bogus" "--drive" "--drive x" "--drive 1 --drive 1" "extra"; do
    # shellcheck disable=SC2086
    run "$path" $args
    [ "$status" = 2 ] || fail "$name $args: exit status $status"
    [ ! -s "$tmp/out" ] || fail "$name $args: printed $(cat "$tmp/out")"
    grep -q "^$name: " "$tmp/err" || fail "$name $args: stderr $(cat "$tmp/err")"
    [ "$(grep -vc "^$name: " "$tmp/err")" = 0 ] || fail "$name $args: a line without the name: $(cat "$tmp/err")"
  done
done
[ "$failures" = 0 ] && echo "program command line ok"
exit $((failures > 0))
