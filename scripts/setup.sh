#!/usr/bin/env bash
# Installs what the build, the program and the tests need from Debian's
# packages (Debian 12), clang and libFuzzer for fuzz/ included. Runs apt only
# for what is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin libqt6opengl6-dev qt6-qpa-plugins
  libgl1-mesa-dri libgtest-dev libcurl4-openssl-dev zlib1g-dev libjpeg62-turbo-dev
  libzip-dev libfreexl-dev   # product tables: .xlsx parts unpacked, legacy .xls read
  fonts-noto-cjk qt6-translations-l10n
  openssl   # the mail tests make a throwaway certificate for their STARTTLS server
  clang libclang-rt-dev   # the fuzz targets
  xvfb x11-utils xdotool   # a virtual display to prove the renderer never maps a window
  dpkg-dev appstream desktop-file-utils   # the Debian package: its dependencies and its desktop files checked
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
