#!/usr/bin/env bash
# The launchers pass their arguments on, and "Run as administrator" without
# pkexec says so in a box (the first box tool found), in the programs'
# language, instead of ending without a word.
#   launchers_test.sh LOCALE_DIR   (the build tree's compiled catalogues)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
locale_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A PATH of our own: the tools the launchers may use, and stubs that record.
mkdir "$tmp/bin" "$tmp/bin-pkexec"
for tool in gettext; do ln -s "$(command -v $tool)" "$tmp/bin/$tool"; done
record() { printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done > "%s"\n' "$1"; }
record "$tmp/program.args" >"$tmp/program" && chmod +x "$tmp/program"
record "$tmp/pkexec.args" >"$tmp/bin-pkexec/pkexec" && chmod +x "$tmp/bin-pkexec/pkexec"
record "$tmp/zenity.args" >"$tmp/bin/zenity" && chmod +x "$tmp/bin/zenity"

configure() {
  sed -e "s|@ORSEL_PROGRAM@|$tmp/program|; s|@ORSEL_SETTINGS_PROGRAM@|$tmp/program|" \
      -e "s|@ORSEL_LOCALE_DIR@|$locale_dir|" "$here/$1" >"$tmp/$2"
  chmod +x "$tmp/$2"
}
configure orsel-launcher.in launcher
configure orsel-settings-admin.in admin

env -i PATH="$tmp/bin" "$tmp/launcher" --one "two words" ""
printf '%s\n' --one "two words" "" | cmp -s - "$tmp/program.args" || fail "launcher: arguments $(cat "$tmp/program.args")"

# Run as administrator: only "--drive N" reaches the program through pkexec;
# everything else goes to the program run as the user, as it was typed.
while IFS='|' read -r given through expected; do
  rm -f "$tmp/pkexec.args" "$tmp/program.args"
  # shellcheck disable=SC2086
  env -i PATH="$tmp/bin-pkexec:$tmp/bin" "$tmp/admin" $given
  if [ "$through" = pkexec ]; then
    [ ! -e "$tmp/program.args" ] || fail "admin $given: the program ran as the user"
    [ "$(cat "$tmp/pkexec.args" 2>/dev/null)" = "$(printf '%s\n' "$tmp/program" $expected)" ] ||
      fail "admin $given: pkexec got $(cat "$tmp/pkexec.args" 2>/dev/null)"
  else
    [ ! -e "$tmp/pkexec.args" ] || fail "admin $given: pkexec ran with $(cat "$tmp/pkexec.args")"
    [ "$(cat "$tmp/program.args" 2>/dev/null)" = "$(printf '%s\n' $expected)" ] ||
      fail "admin $given: the program got $(cat "$tmp/program.args" 2>/dev/null)"
  fi
done <<'CASES'
|pkexec|
--drive 1|pkexec|--drive 1
--drive=12|pkexec|--drive 12
--drive 999999999|pkexec|--drive 999999999
--drive 1000000000|user|--drive 1000000000
--drive=|user|--drive=
--drive 1x|user|--drive 1x
--drive -1|user|--drive -1
--drive 1 --drive 2|user|--drive 1 --drive 2
--drive 1 --bogus|user|--drive 1 --bogus
--bogus 1|user|--bogus 1
--help|user|--help
--version|user|--version
CASES
rm -f "$tmp/pkexec.args"
env -i PATH="$tmp/bin-pkexec:$tmp/bin" "$tmp/admin" --drive "1 2"
[ ! -e "$tmp/pkexec.args" ] || fail "admin: pkexec got a drive with a space"

japanese="管理者として実行するには pkexec が必要です。pkexec パッケージをインストールして下さい。"
english="Running as administrator needs pkexec. Install the pkexec package."
while IFS='|' read -r environment expected; do
  rm -f "$tmp/zenity.args"
  status=0
  # shellcheck disable=SC2086
  env -i PATH="$tmp/bin" $environment "$tmp/admin" 2>"$tmp/stderr" || status=$?
  [ "$status" = 127 ] || fail "no pkexec ($environment): exit status $status"
  [ -e "$tmp/zenity.args" ] || { fail "no pkexec ($environment): no box"; continue; }
  grep -qxF -- "--text=${!expected}" "$tmp/zenity.args" || fail "no pkexec ($environment): box $(cat "$tmp/zenity.args")"
  grep -qF -- "${!expected}" "$tmp/stderr" || fail "no pkexec ($environment): nothing on stderr"
done <<'CASES'
LANG=C.UTF-8|japanese
|japanese
LANG=en_US.UTF-8|english
LANG=ja_JP.UTF-8|japanese
LC_ALL=C LANG=en_US.UTF-8|japanese
LANG=de_DE.UTF-8 LANGUAGE=en|english
CASES

[ "$failures" = 0 ] && echo "launchers ok"
exit $((failures > 0))
