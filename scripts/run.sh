#!/usr/bin/env bash
# Installs what is missing, builds the default preset and runs the game headless.
# Usage: scripts/run.sh [fps-game options]
# Without options it plays the demo script (assets/scripts/demo.txt) in a fresh data folder
# and prints the session log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default -DFPS_WERROR=${FPS_WERROR:-ON} > /dev/null
cmake --build --preset default -j "$(nproc)" --target fps-game > /dev/null
if [ "$#" -eq 0 ]; then
  exec build/bin/fps-game --fresh --script assets/scripts/demo.txt
fi
exec build/bin/fps-game "$@"
