#!/usr/bin/env bash
# Installs what building, running and testing Kelvora needs on Debian 12.
# Does nothing when every package is already there.
set -euo pipefail

packages=(
    cmake g++ pkg-config ccache juce-modules-source
    libvlc-dev vlc-plugin-base vlc-plugin-video-output
    libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxtst-dev
    libfreetype6-dev libfontconfig1-dev libcurl4-openssl-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth imagemagick pulseaudio pulseaudio-utils libasound2-plugins
    fonts-noto-core fonts-noto-cjk ffmpeg python3
    clang
    xdg-utils desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
