#!/usr/bin/env bash
# Installs what Zel needs on Debian 12 from Debian's own packages. As root it runs apt-get;
# otherwise it prints the apt-get line to run and stops when something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
  clang libclang-rt-14-dev
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth xdotool libx11-dev libxtst-dev x11-utils openbox imagemagick
  inetutils-telnetd openssh-server openssh-client python3 util-linux iproute2
  cups printer-driver-cups-pdf poppler-utils
  vttest xterm vim less dialog tmux procps
  desktop-file-utils lintian man-db groff dpkg-dev
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Zel needs these Debian packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
