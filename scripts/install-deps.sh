#!/usr/bin/env bash
# Installs every Debian package Pellworth needs to build, run and test. Safe to run again.
# Only installing needs root: run as another user, it asks sudo for the packages that are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ lld pkg-config
  libgtest-dev libgmock-dev
  libsqlite3-dev sqlite3 zlib1g-dev
  libcurl4-openssl-dev
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libqt6svg6 libqt6sql6-sqlite
  qt6-image-formats-plugins
  qtkeychain-qt6-dev
  libopencv-imgproc-dev
  libcpp-httplib-dev
  libmimalloc-dev
  libgl-dev libqt6opengl6-dev libxkbcommon-dev libxcb1-dev
  xvfb xauth openbox xdotool
  dbus dbus-x11 gnome-keyring libsecret-tools libglib2.0-bin libglib2.0-dev
  fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
