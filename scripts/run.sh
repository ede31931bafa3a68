#!/usr/bin/env bash
# Installs what is missing, builds the default preset and runs the game.
# Usage: scripts/run.sh [fps-game options]
# Without options: with a display (DISPLAY or WAYLAND_DISPLAY set) it opens the game's window
# for a person to play in a fresh data folder; without one it plays the demo script
# (assets/scripts/demo.txt) headless, writes its session log to build/demo.log and its report
# page to build/demo-report.html, and ends with the session's closing summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default -DFPS_WERROR=${FPS_WERROR:-ON} > /dev/null
cmake --build --preset default -j "$(nproc)" --target fps-game > /dev/null
if [ "$#" -eq 0 ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/fps-game --fresh
  fi
  echo "No display: playing the demo script (assets/scripts/demo.txt) headless." >&2
  echo "Session log: build/demo.log; report page: build/demo-report.html" >&2
  exec build/bin/fps-game --fresh --headless --script assets/scripts/demo.txt \
    --log build/demo.log --report build/demo-report.html
fi
exec build/bin/fps-game "$@"
