#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# Usage: scripts/test.sh [preset]   (default, asan, release or arm64; default: default)
# arm64 cross-builds for 64-bit ARM and runs every test under qemu's emulation (slow).
# JOBS=N limits the build's and ctest's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
jobs=${JOBS:-$(nproc)}
bash scripts/setup.sh "$preset"
cmake --preset "$preset" -DFPS_WERROR=${FPS_WERROR:-ON}
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
