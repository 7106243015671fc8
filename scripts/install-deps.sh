#!/usr/bin/env bash
# Installs what building, running and testing need (Debian 12, as root or via sudo).
set -euo pipefail
packages=(
  build-essential cmake pkg-config clang-format clang-tidy
  libwxgtk3.2-dev libgtk-3-dev libsodium-dev libgtest-dev libgmock-dev
  xvfb xauth xdotool fonts-noto-cjk imagemagick
  clang libclang-rt-14-dev python3 python3-pyatspi at-spi2-core dbus-x11
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
