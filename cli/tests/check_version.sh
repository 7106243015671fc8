#!/bin/sh
# The version the programs print is the build's, and debian/changelog and the
# library's own build (when built alone) say the same.
#   check_version.sh VERSION ORSEL ORSEL_VDRIVE CHANGELOG ORSELCTRL_CMAKELISTS
set -eu
version=$1
fail() { echo "check_version.sh: $*" >&2; exit 1; }
[ "$("$2" --version)" = "orsel $version" ] || fail "orsel --version: $("$2" --version)"
[ "$("$3" --version)" = "orsel-vdrive $version" ] || fail "orsel-vdrive --version: $("$3" --version)"
changelog=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$4")
[ "${changelog%%-*}" = "$version" ] || fail "debian/changelog is at $changelog, the build at $version"
grep -q "project(orselctrl VERSION $version " "$5" || fail "orselctrl built alone is not at $version"
