#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Prints what it installs; does nothing when everything is present.
# Usage: scripts/setup.sh [preset]   (the arm64 preset adds its cross tools and libraries)
set -euo pipefail
preset=${1:-default}

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev
  libpugixml-dev libxml2-dev libstb-dev libcpp-httplib-dev nlohmann-json3-dev
  libbullet-dev libbox2d-dev librecast-dev
  clang libclang-rt-14-dev
  nginx-light
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
  chromium
)

# The arm64 preset: Debian's aarch64 cross compiler, qemu's user emulation to run what it
# builds, and the arm64 builds of every library the game links (Debian multiarch, installed
# beside the host's own; pkgconf answers for their .pc files), with clang's arm64 runtime
# for the fuzz targets and mesa's arm64 drivers for the window tests.
arm64_libraries=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev
  libpugixml-dev libxml2-dev libcpp-httplib-dev
  libbullet-dev libbox2d-dev librecast-dev
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev
  pkgconf libclang-rt-14-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
)
if [ "$preset" = arm64 ]; then
  packages+=(g++-aarch64-linux-gnu qemu-user-static)
  for p in "${arm64_libraries[@]}"; do packages+=("$p:arm64"); done
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "setup: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ "$preset" = arm64 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
