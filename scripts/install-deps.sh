#!/usr/bin/env bash
# Installs what building, running and testing need: the build dependencies
# of debian/control, the tests' included (Debian 12, as root or via sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
if command -v dpkg-checkbuilddeps >/dev/null && command -v g++ >/dev/null &&
  dpkg-checkbuilddeps debian/control 2>/dev/null; then
  exit 0
fi
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends ./
