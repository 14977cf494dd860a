#!/bin/sh
# Installs every Debian package the build, the program and the tests need.
set -e
PKGS="build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-multimedia-dev qt6-translations-l10n
  libgl1-mesa-dev libsqlite3-dev libsodium-dev libfreexl-dev libicu-dev
  fonts-wqy-zenhei xdg-utils gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  poppler-utils xvfb x11-apps imagemagick util-linux locales"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ -n "$SUDO" ] && ! command -v sudo >/dev/null 2>&1; then
    echo "sudo is not installed: run this script as root instead, e.g. su -c '$0'" >&2
    exit 1
  fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
