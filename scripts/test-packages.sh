#!/usr/bin/env bash
# Builds the Debian packages from what git holds (as a clean clone would),
# twice, in folders of different names at different times, and checks that
# the .deb files are the same byte for byte; checks them with lintian; checks
# that the terminal package needs no toolkit and works installed alone;
# installs them all into this machine, runs what they ship from /usr, then
# purges them and checks that nothing of them is left.
# Installs into the system: run it as root, or with sudo at hand (as CI does).
# ORSEL_PACKAGE_TESTS=1 also builds and runs the test suite inside the
# package build, as a build without the nocheck option does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
started=$SECONDS
packages=(liborselctrl1 liborselctrl-dev orsel-tools orsel-desktop)
# What a server without a desktop installs.
terminal_packages=(liborselctrl1 orsel-tools)
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_get() {
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@"
}
installed() {
  dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null | awk '$2 != "not-installed" {print $1}'
}
fail() {
  echo "package test: $*" >&2
  exit 1
}

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  mapfile -t left < <(installed)
  [ ${#left[@]} -eq 0 ] || apt_get purge "${left[@]}" >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mapfile -t left < <(installed)
if [ ${#left[@]} -ne 0 ]; then
  echo "== purging ${left[*]}, left by an earlier run"
  apt_get purge "${left[@]}" >/dev/null
fi

# Uncommitted changes to tracked files count; untracked files do not.
snapshot=$(git stash create)
options="parallel=$(nproc)"
profiles=()
[ "${ORSEL_PACKAGE_TESTS:-0}" = 1 ] || { options="$options nocheck" profiles=(-Pnocheck); }
# build FOLDER: the packages land beside FOLDER/src.
build() {
  mkdir -p "$1/src"
  git archive --format=tar "${snapshot:-HEAD}" | tar -x -C "$1/src"
  if ! (cd "$1/src" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc -b "${profiles[@]}") \
    >"$1/build.log" 2>&1; then
    tail -n 80 "$1/build.log"
    fail "dpkg-buildpackage failed in $1"
  fi
}
echo "== building the packages"
build "$work"
[ "${ORSEL_PACKAGE_TESTS:-0}" = 0 ] || grep -E '^[0-9]+% tests passed' "$work/build.log"
debs=()
for package in "${packages[@]}"; do
  debs+=("$(echo "$work/${package}"_*.deb)")
done
deb_of() { echo "$work/$1"_*.deb; }

echo "== building them again elsewhere, later: the same bytes"
# The clock has moved on and the folder differs in name and depth; only the
# changelog's date may reach the packages (SOURCE_DATE_EPOCH).
sleep 2
build "$work/again/elsewhere"
differing=()
for deb in "$work"/*.deb; do
  other="$work/again/$(basename "$deb")"
  mv "$work/again/elsewhere/$(basename "$deb")" "$other" 2>/dev/null || true
  [ -f "$other" ] || fail "the second build made no $(basename "$deb")"
  cmp -s "$deb" "$other" || differing+=("$(basename "$deb")")
done
if [ ${#differing[@]} -ne 0 ]; then
  # Kept for a look (diffoscope, or dpkg-deb -x and cmp) once the test is over.
  kept=$(mktemp -d /tmp/orsel-unreproducible.XXXXXX)
  for deb in "${differing[@]}"; do cp "$work/$deb" "$kept/first-$deb" && cp "$work/again/$deb" "$kept/second-$deb"; done
  command -v diffoscope >/dev/null && diffoscope "$kept/first-${differing[0]}" "$kept/second-${differing[0]}" | head -n 60
  fail "differ between two builds (kept in $kept): ${differing[*]}"
fi
[ "$(ls "$work"/*.deb | wc -l)" = "$(ls "$work"/again/elsewhere/*.deb "$work"/again/*.deb 2>/dev/null | wc -l)" ] || fail "the builds made different packages"

echo "== lintian"
# Every tag counts, down to the pedantic ones, unless overridden with a reason.
if ! tags=$(lintian --pedantic --fail-on error,warning,info,pedantic "$work"/orsel-tools_*.changes 2>&1); then
  echo "$tags"
  fail "lintian reports tags"
fi

echo "== the terminal package needs no toolkit"
toolkit='^(libgtk|libgdk|libwx|libx11|libwayland|adwaita-icon-theme)'
# Its dependencies, and theirs, as apt resolves them; ours from the .debs.
mapfile -t direct < <(for package in "${terminal_packages[@]}"; do dpkg-deb -f "$(deb_of "$package")" Depends; done |
  tr ',' '\n' | sed 's/^ *//; s/[ (|].*//' | grep -v -x -e '' -e liborselctrl1 | sort -u)
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances "${direct[@]}" | grep -v '^ ' | tr -d '<>' | sort -u)
[ -n "$closure" ] || fail "apt-cache resolved no dependencies of orsel-tools"
if grep -E "$toolkit" <<<"$closure"; then fail "orsel-tools pulls in a toolkit"; fi
dpkg-deb -f "$(deb_of orsel-tools)" Depends Recommends | grep -E 'orsel-desktop|gtk|wx' &&
  fail "orsel-tools names the desktop or a toolkit"
# orsel loads libsystemd by dlopen, which dpkg-shlibdeps does not see.
dpkg-deb -f "$(deb_of orsel-tools)" Depends | tr ',' '\n' | grep -q -x ' *libsystemd0' ||
  fail "orsel-tools does not depend on libsystemd0"

echo "== orsel-tools installed alone"
apt_get install --no-install-recommends "$(deb_of liborselctrl1)" "$(deb_of orsel-tools)" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt-get install of the terminal package failed"; }
[ "$(installed | sort | tr '\n' ' ')" = "liborselctrl1 orsel-tools " ] || fail "installed with it: $(installed)"
for file in $(dpkg-query -L orsel-tools); do
  [ -f "$file" ] && [ "$(head -c 4 "$file" | tail -c 3 | tr -d '\0')" = ELF ] || continue
  if ldd "$file" | grep -E 'libwx_|libgtk|libgdk|libX11'; then fail "$file loads a toolkit library"; fi
done
# dh_compress compresses a document over 4 KiB.
[ -f /usr/share/doc/orsel-tools/README.md ] || [ -f /usr/share/doc/orsel-tools/README.md.gz ] ||
  fail "no README in /usr/share/doc/orsel-tools"
[ "$(/usr/bin/orsel --version)" = "orsel $(dpkg-query -W -f='${Version}' orsel-tools)" ] || fail "orsel --version"
# The user units are enabled for every user: a user masks them to opt out.
for wanted in timers.target.wants/orsel-remind.timer graphical-session.target.wants/orsel-watch.service; do
  [ -L "/etc/systemd/user/$wanted" ] || fail "not enabled for every user: $wanted"
done
alone=$(mktemp -d)
ORSEL_VDRIVE_DIR=$alone /usr/bin/orsel-vdrive create server >/dev/null
ORSEL_VDRIVE_DIR=$alone /usr/bin/orsel status | grep -q '^ロック状態: 0 ' || fail "orsel status alone"
ORSEL_VDRIVE_DIR=$alone LANG=en_US.UTF-8 /usr/bin/orsel status | grep -q '^Lock state: 0 ' ||
  fail "orsel status alone, in English"
rm -rf "$alone"

echo "== installing ${packages[*]}"
apt_get install --no-install-recommends "${debs[@]}" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt-get install failed"; }
dpkg-query -L "${packages[@]}" | grep -v -x "/\." | sort -u >"$work/files"

library=$(realpath "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/liborselctrl.so.1")
# Usrmerge lets the loader name it through /lib: compare the files themselves.
loads_installed_library() {
  local loaded
  loaded=$(ldd "$1" | awk '$1 == "liborselctrl.so.1" { print $3 }')
  [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$library" ] || fail "$1 loads '$loaded', not $library"
}
for program in /usr/libexec/orsel/Settings /usr/libexec/orsel/Auth; do
  loads_installed_library "$program"
done
for page in $(grep -o '^/usr/bin/.*' "$work/files" | xargs -n 1 basename) orselctrl.3; do
  man -w "$page" >/dev/null || fail "no manual page $page"
done

echo "== a virtual drive through /usr/bin/orsel-vdrive"
export ORSEL_VDRIVE_DIR=$work/drives
/usr/bin/orsel-vdrive create --clock-valid demo >/dev/null
[ "$(/usr/bin/orsel-vdrive list)" = demo ] || fail "orsel-vdrive list does not show the new drive"
/usr/bin/orsel-vdrive show demo --json | python3 -c '
import json, sys
drive = json.load(sys.stdin)
assert drive["lockState"] == 0 and not drive["clockInvalid"], drive'

echo "== /usr/bin/orselctrl-conformance on that drive"
# It loads the library as the programs do, by its SONAME, and is never linked to it.
if ldd /usr/bin/orselctrl-conformance | grep -q liborselctrl; then fail "orselctrl-conformance links the library"; fi
/usr/bin/orselctrl-conformance >"$work/conformance.tap" || { cat "$work/conformance.tap"; fail "orselctrl-conformance"; }
grep -q -x 'TAP version 13' "$work/conformance.tap" || fail "orselctrl-conformance wrote no TAP"

echo "== /usr/bin/orsel on that drive"
loads_installed_library /usr/bin/orsel
if ldd /usr/bin/orsel | grep -E 'libwx_|libgtk|libgdk'; then fail "orsel loads a toolkit library"; fi
/usr/bin/orsel --help | grep -q '^使い方: orsel' || fail "orsel --help prints no usage"
/usr/bin/orsel-vdrive --version | grep -q -x "orsel-vdrive [0-9.]*" || fail "orsel-vdrive --version"
/usr/bin/orsel status --json | python3 -c '
import json, sys
status = json.load(sys.stdin)
assert status["lockState"] == 0 and status["areas"] == [{"type": "normal", "unallocated": True}], status'
/usr/bin/orsel status | grep -q '^ロック状態: 0 ' || fail "orsel status shows no lock state"
[ -f /lib/systemd/system/orsel-unlock.service ] || fail "orsel-unlock.service is not installed"
# Installed, not enabled.
enabled=$(find /etc/systemd/system -name orsel-unlock.service 2>/dev/null)
[ -z "$enabled" ] || fail "orsel-unlock.service is enabled: $enabled"

echo "== the launchers open their dialogs"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"
# Starts the launcher and waits for a visible window of it with the caption.
opens_with_caption() {
  local launcher=$1 caption=$2 pid id
  "$launcher" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$caption" ]; then
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        return 0
      fi
    done
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  cat "$work/stderr" >&2
  fail "$launcher did not open a window named $caption"
}
opens_with_caption /usr/bin/orsel-settings "Orsel設定"
# Auth opens its dialog only for a drive that waits for its password.
/usr/bin/orsel-vdrive set demo --lock-state 3
opens_with_caption /usr/bin/orsel-auth "Orselパスワード認証"

echo "== a C caller built with pkg-config"
flags=$(pkg-config --cflags --libs orselctrl)
[ "$(echo $flags)" = "-lorselctrl" ] || fail "pkg-config gives '$flags'"
cc -std=c99 -Wall -Wextra -Werror -pedantic -o "$work/caller" packaging/tests/orselctrl_caller.c $flags
loads_installed_library "$work/caller"
expected=$'devices 1\nlock state 3\nshort buffer error 22'
output=$("$work/caller") || fail "the caller failed: $output"
[ "$output" = "$expected" ] || fail "the caller printed: $output"

echo "== purging"
apt_get purge "${packages[@]}" >/dev/null
[ -z "$(installed)" ] || fail "still installed: $(installed)"
# What stays must be a folder that another package owns.
while read -r path; do
  [ -e "$path" ] || continue
  [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
  fail "left behind: $path"
done <"$work/files"
left=$(find /usr /lib /etc \( -name 'orsel*' -o -name 'liborselctrl*' -o -name 'org.orsel.*' \) -print 2>/dev/null)
[ -z "$left" ] || fail "left behind: $left"

echo "package test passed in $((SECONDS - started)) s"
