#!/bin/sh
# The version the programs print is the build's, and debian/changelog and the
# library's own build (when built alone) say the same.
#   check_version.sh VERSION ORSEL ORSEL_VDRIVE CHANGELOG ORSELCTRL_CMAKELISTS [SETTINGS AUTH]
# The dialog programs answer without a display: no window opens for it.
set -eu
version=$1
fail() { echo "check_version.sh: $*" >&2; exit 1; }
[ "$("$2" --version)" = "orsel $version" ] || fail "orsel --version: $("$2" --version)"
[ "$("$3" --version)" = "orsel-vdrive $version" ] || fail "orsel-vdrive --version: $("$3" --version)"
if [ $# -ge 7 ]; then
  for program in "$6:Settings" "$7:Auth"; do
    path=${program%:*} name=${program##*:}
    printed=$(env -u DISPLAY -u WAYLAND_DISPLAY "$path" --version) || fail "$name --version: exit status $?"
    [ "$printed" = "$name $version" ] || fail "$name --version: $printed"
  done
fi
changelog=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$4")
[ "${changelog%%-*}" = "$version" ] || fail "debian/changelog is at $changelog, the build at $version"
grep -q "project(orselctrl VERSION $version " "$5" || fail "orselctrl built alone is not at $version"
