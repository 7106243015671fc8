#!/usr/bin/env bash
# Installs the build into a scratch root and checks that a system gets what it
# needs: orsel and orsel-vdrive with their completions, the systemd units,
# the library with its SONAME and pkg-config file, a manual page without
# warnings for every command, and the catalogues of the programs' texts; and
# on the desktop the programs behind their launchers, desktop entries, icons,
# the polkit action and AppStream metadata that software centres accept.
#   check_install.sh BUILD_DIR [desktop|terminal]
# terminal: a build without the desktop, which must install none of it.
set -euo pipefail
build=$(cd "$1" && pwd)
mode=${2:-desktop}
case $mode in desktop | terminal) ;; *) echo "check_install.sh: no such mode: $mode" >&2; exit 2 ;; esac
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
cd "$root/usr"
for file in bin/orsel-vdrive bin/orselctrl-conformance bin/orsel share/bash-completion/completions/orsel \
  share/bash-completion/completions/orsel-vdrive lib/systemd/system/orsel-unlock.service include/orselctrl.h \
  share/locale/en/LC_MESSAGES/orsel.mo lib/systemd/user/orsel-remind.service lib/systemd/user/orsel-remind.timer \
  lib/systemd/user/orsel-watch.service lib/systemd/system/orsel-metrics.service lib/systemd/system/orsel-metrics.timer \
  share/orsel/prometheus/orsel-rules.yml; do
  [ -e "$file" ] || { echo "missing: $file"; exit 1; }
done
library=$(find . -name 'liborselctrl.so.1' | head -n 1)
[ -n "$library" ] || { echo "missing: liborselctrl.so.1"; exit 1; }
readelf -d "$library" | grep -q 'SONAME.*liborselctrl.so.1' || { echo "wrong SONAME"; exit 1; }
pc=$(find . -name orselctrl.pc | head -n 1)
[ -n "$pc" ] || { echo "missing: orselctrl.pc"; exit 1; }
grep -qx 'prefix=/usr' "$pc" || { echo "orselctrl.pc does not name the install prefix"; exit 1; }
grep -q '^ExecStart=/usr/bin/orsel remind$' lib/systemd/user/orsel-remind.service
grep -q '^ExecStart=/usr/bin/orsel watch$' lib/systemd/user/orsel-watch.service
grep -q '^ExecStart=/usr/bin/orsel metrics --output /var/lib/prometheus/node-exporter/orsel.prom$' \
  lib/systemd/system/orsel-metrics.service
grep -q '^ExecStart=/usr/bin/orsel unlock' lib/systemd/system/orsel-unlock.service

# A source install names its own prefix wherever a path is told: units,
# rules and manual pages, with no placeholder left.
local_root=$(mktemp -d)
trap 'rm -rf "$root" "$local_root"' EXIT
DESTDIR=$local_root cmake --install "$build" --prefix /usr/local >/dev/null
(
  cd "$local_root/usr/local"
  grep -q '^ExecStart=/usr/local/bin/orsel metrics --output ' lib/systemd/system/orsel-metrics.service
  grep -q '^ExecStart=/usr/local/bin/orsel unlock' lib/systemd/system/orsel-unlock.service
  grep -q '^ExecStart=/usr/local/bin/orsel remind$' lib/systemd/user/orsel-remind.service
  grep -q 'rule_files: \[/usr/local/share/orsel/prometheus/orsel-rules.yml\]' share/orsel/prometheus/orsel-rules.yml
  page=share/man/man1/orsel.1
  for told in '/usr/local/share/orsel/prometheus/orsel-rules' '/usr/local/bin/orsel check' \
    '/usr/local/lib/systemd/system/orsel-metrics' '/usr/local/lib/systemd/user/orsel-remind'; do
    grep -q -F "$told" "$page" || { echo "$page does not name $told"; exit 1; }
  done
  if grep -n -E '@[A-Z]+@|/usr/share/orsel|/usr/bin/orsel' -r share/man share/orsel lib/systemd; then
    echo "a source install names the package's paths"
    exit 1
  fi
)

for command in bin/*; do
  [ -e "share/man/man1/${command#bin/}.1" ] || { echo "no manual page for $command"; exit 1; }
done
[ -e share/man/man3/orselctrl.3 ] || { echo "missing: share/man/man3/orselctrl.3"; exit 1; }
for page in share/man/man*/*; do
  # man-db reports roff problems on stderr; the page must have none.
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
done

if [ "$mode" = terminal ]; then
  desktop=$(find . \( -path ./libexec/orsel -o -path './bin/orsel-settings*' -o -path './bin/orsel-auth*' \
    -o -path ./share/applications -o -path ./share/icons -o -path ./share/metainfo -o -path ./share/polkit-1 \
    -o -path './share/man/man1/orsel-settings*' -o -path './share/man/man1/orsel-auth*' \) -print)
  [ -z "$desktop" ] || { printf 'installed without the desktop:\n%s\n' "$desktop"; exit 1; }
  echo "terminal install layout ok"
  exit 0
fi

for file in libexec/orsel/Settings libexec/orsel/Auth bin/orsel-settings bin/orsel-settings-admin bin/orsel-auth \
  share/applications/orsel-settings.desktop share/applications/orsel-auth.desktop \
  share/polkit-1/actions/org.orsel.settings.policy share/icons/hicolor/48x48/apps/orsel-settings.png \
  share/icons/hicolor/128x128/apps/orsel-auth.png; do
  [ -e "$file" ] || { echo "missing: $file"; exit 1; }
done
grep -q 'Exec=/usr/bin/orsel-settings$' share/applications/orsel-settings.desktop
grep -q 'exec pkexec "/usr/libexec/orsel/Settings"' bin/orsel-settings-admin
/usr/bin/python3 - share/polkit-1/actions/org.orsel.settings.policy <<'PY'
import sys, xml.etree.ElementTree as tree
action = tree.parse(sys.argv[1]).getroot().find("action")
annotations = {a.get("key"): a.text for a in action.findall("annotate")}
assert annotations["org.freedesktop.policykit.exec.path"] == "/usr/libexec/orsel/Settings", annotations
assert annotations["org.freedesktop.policykit.exec.allow_gui"] == "true", annotations
PY
if readelf -d libexec/orsel/Settings | grep -q -E 'RPATH|RUNPATH'; then
  echo "installed program keeps a build-tree run path"
  exit 1
fi

# Clean means not even a hint.
hints=$(desktop-file-validate share/applications/*.desktop 2>&1) || true
[ -z "$hints" ] || { echo "$hints"; exit 1; }
hints=$(appstreamcli validate --pedantic --no-net share/metainfo/*.metainfo.xml 2>&1) || true
if grep -q -E '^[EWIP]: ' <<<"$hints" || ! grep -q 'Validation was successful' <<<"$hints"; then
  echo "$hints"
  exit 1
fi
for metainfo in share/metainfo/*.metainfo.xml; do
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ -e "share/applications/$launchable" ] || { echo "$metainfo launches a missing $launchable"; exit 1; }
done
echo "install layout ok"
