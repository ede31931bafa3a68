#!/usr/bin/env bash
# Long sessions under the sanitizers: the auto-player plays every mode with a spread of
# seeds while the ad market misbehaves (fills that come and go, slow answers, failures) and
# the phone's connection drops and returns. Fails on any sanitizer report, a crash, or a
# session whose memory keeps growing.
#
# Usage: scripts/soak.sh [MINUTES] [PRESET]   (default: 30 minutes, the asan preset)
#   SOAK_GAME_SECONDS  game seconds of each session (default 3600; eight times that for the arcade)
#   SOAK_PARALLEL      sessions at once (default: the cores, at most 4)
#   SOAK_KEEP          a folder to keep every session's script, log and memory samples in
#
# Memory: each session's resident size is sampled every 2 s of wall time; the median of the
# last quarter of the samples may exceed the median of the second quarter (after the first
# levels and caches have settled) by at most 15 % and 24 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-30}
preset=${2:-asan}
game_seconds=${SOAK_GAME_SECONDS:-3600}
cores=$(nproc)
parallel=${SOAK_PARALLEL:-$(( cores < 4 ? cores : 4 ))}

case "$preset" in
  asan) build=build-asan ;;
  default) build=build ;;
  release) build=build-release ;;
  *) echo "soak: unknown preset $preset (asan, default or release)" >&2; exit 2 ;;
esac

bash scripts/setup.sh
cmake --preset "$preset" -DFPS_WERROR=${FPS_WERROR:-ON} > /dev/null
cmake --build --preset "$preset" -j "$cores" --target fps-game > /dev/null
game=$build/bin/fps-game

work=${SOAK_KEEP:-$(mktemp -d)}
mkdir -p "$work"
[ -n "${SOAK_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

# AddressSanitizer holds freed memory back (256 MB by default) to catch late uses; a short,
# busy session would still be filling that when it ends and read as growing. 16 MB keeps
# the check for late uses and lets the memory judged be the game's own.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

networks=(admob fb unityad adcolony applovin startapp irns cb)
modes=(levels kill-count arcade)

# One session's script: the auto-player plays every wait; between waits the market and the
# connection change.
write_script() {
  local seed=$1 file=$2 seconds=$3
  RANDOM=$seed
  {
    echo "autoplay on"
    echo "connectivity wifi"
    local played=0
    while [ "$played" -lt "$seconds" ]; do
      local net=${networks[$((RANDOM % ${#networks[@]}))]}
      case $((RANDOM % 6)) in
        0) echo "fill $net 0" ;;
        1) echo "fill $net 0.$((RANDOM % 10))" ;;
        2) echo "fill $net 1" ;;
        3) echo "latency $net $((RANDOM % 90))" ;;
        4) echo "next $net fail soak-failure" ;;
        5) echo "connectivity $(printf '%s\n' none carrier wifi | sed -n "$((RANDOM % 3 + 1))p")" ;;
      esac
      local step=$((60 + RANDOM % 240))
      echo "wait $step"
      played=$((played + step))
    done
    echo "quit"
  } > "$file"
}

# Runs one session and watches its memory; prints one line, returns non-zero on a fault.
run_session() {
  local index=$1 seed=$2 mode=$3
  local dir=$work/session-$index
  mkdir -p "$dir"
  # The arcade costs little per game second: eight times the game time gives its memory
  # as many samples as the level modes get.
  local seconds=$game_seconds
  [ "$mode" = arcade ] && seconds=$((game_seconds * 8))
  write_script "$seed" "$dir/script.txt" "$seconds"
  "$game" --fresh --headless --seed "$seed" --mode "$mode" --max-seconds $((seconds + 600)) \
      --script "$dir/script.txt" --log "$dir/session.log" 2> "$dir/stderr.txt" &
  local pid=$!
  : > "$dir/rss.txt"
  while kill -0 "$pid" 2> /dev/null; do
    awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2> /dev/null >> "$dir/rss.txt" || true
    sleep 2
  done
  local status=0
  wait "$pid" || status=$?
  local verdict=ok
  if [ "$status" -ne 0 ]; then verdict="exit status $status"; fi
  if grep -qE "ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:" "$dir/stderr.txt" "$dir/session.log" 2> /dev/null; then
    verdict="sanitizer report"
  fi
  local memory=ok samples
  samples=$(wc -l < "$dir/rss.txt")
  if [ "$samples" -ge 8 ]; then
    local q=$((samples / 4)) early late
    early=$(sed -n "$((q + 1)),$((2 * q))p" "$dir/rss.txt" | sort -n | sed -n "$(((q + 1) / 2))p")
    late=$(tail -n "$q" "$dir/rss.txt" | sort -n | sed -n "$(((q + 1) / 2))p")
    memory="ok $early->$late KiB"
    if [ $((late - early)) -gt $((24 * 1024)) ] && [ $((late * 100)) -gt $((early * 115)) ]; then
      memory="growing $early->$late KiB"
    fi
  else
    memory="ok (too short to judge)"
  fi
  case $memory in growing*) [ "$verdict" = ok ] && verdict="memory growing" ;; esac
  echo "soak: session $index seed $seed mode $mode: $verdict (memory ${memory#* })"
  [ "$verdict" = ok ]
}

deadline=$(( $(date +%s) + minutes * 60 ))
index=0
failures=0
echo "soak: $minutes min of $game_seconds-game-second sessions, $parallel at once, on $game; files in $work"
while [ "$(date +%s)" -lt "$deadline" ]; do
  pids=()
  for _ in $(seq "$parallel"); do
    index=$((index + 1))
    run_session "$index" $((1000 + index * 7919)) "${modes[$((index % 3))]}" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || failures=$((failures + 1))
  done
done
if [ "$failures" -gt 0 ]; then
  echo "soak: $failures of $index sessions failed (their files: ${SOAK_KEEP:-set SOAK_KEEP to keep them})" >&2
  exit 1
fi
echo "soak: all $index sessions ended cleanly with flat memory"
