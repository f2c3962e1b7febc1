#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need; only what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang mold
  libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libxss-dev libxext-dev
  libtinyxml-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libopenjp2-7-dev
  libogg-dev libvorbis-dev libtheora-dev
  libopenmpt-dev libmpg123-dev libmp3lame-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libpixman-1-dev libcairo2-dev
  libunwind-dev libdw-dev
  libdbus-1-dev dbus
  xvfb xauth x11-apps xdotool python3 openbox
  # The desktop checks read the X screen with ImageMagick's import and compare.
  imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
