#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Prints what it installs; does nothing when everything is present.
set -euo pipefail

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
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
