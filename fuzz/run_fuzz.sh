#!/usr/bin/env bash
# Builds one libFuzzer target with clang++ (AddressSanitizer + UndefinedBehaviorSanitizer) from
# the listed sources, independently of the main g++ build, and runs it for a bounded time on a
# fresh corpus seeded from --seeds.
#
# Usage: run_fuzz.sh --name NAME --build-dir DIR --root REPO [--seeds DIR] [--seconds N]
#                    [--max-len BYTES] [--define NAME=VALUE]... [--lib NAME]... [--target TRIPLE]
#                    [--emulator PROGRAM] SOURCE...
#   SOURCE paths are relative to REPO; --lib crypto links -lcrypto (a value starting with '-'
#   is passed as it is). --target cross-compiles for TRIPLE (aarch64-linux-gnu) and
#   --emulator runs the target under PROGRAM (qemu-aarch64-static).
# Exit: 0 no finding; 77 clang++ or libFuzzer is missing (ctest reports a skip); anything else
# is a build failure or a finding (the input that triggered it is in DIR/NAME-artifacts/).
set -euo pipefail

name=""
build_dir=""
root=""
seeds=""
seconds=20
max_len=""
defines=()
libs=()
sources=()
target_flags=()
emulator=()
while [ $# -gt 0 ]; do
  case "$1" in
    --name) name=$2; shift 2 ;;
    --build-dir) build_dir=$2; shift 2 ;;
    --root) root=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --max-len) max_len=$2; shift 2 ;;
    --define) defines+=("-D$2"); shift 2 ;;
    --target) target_flags=("--target=$2"); shift 2 ;;
    --emulator) emulator=("$2"); shift 2 ;;
    --lib)
      if [[ $2 == -* ]]; then libs+=("$2"); else libs+=("-l$2"); fi
      shift 2 ;;
    -*) echo "run_fuzz: unknown option $1" >&2; exit 2 ;;
    *) sources+=("$1"); shift ;;
  esac
done
if [ -z "$name" ] || [ -z "$build_dir" ] || [ -z "$root" ] || [ ${#sources[@]} -eq 0 ]; then
  echo "run_fuzz: --name, --build-dir, --root and at least one source are required" >&2
  exit 2
fi

# The compiler: $FUZZ_CXX, else clang++ or a versioned one.
cxx=${FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  for candidate in clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14; do
    if command -v "$candidate" >/dev/null 2>&1; then cxx=$candidate; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "run_fuzz: clang++ not found; skipping $name"
  exit 77
fi

mkdir -p "$build_dir"
work=$(mktemp -d "$build_dir/.probe-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT

# libFuzzer ships separately from clang on some systems: probe with an empty target.
cat >"$work/probe.cpp" <<'PROBE'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
PROBE
if ! "$cxx" "${target_flags[@]}" -fsanitize=fuzzer,address,undefined "$work/probe.cpp" -o "$work/probe" 2>"$work/probe.log"; then
  echo "run_fuzz: $cxx cannot build libFuzzer targets; skipping $name"
  sed 's/^/  /' "$work/probe.log" | head -5
  exit 77
fi

paths=()
for src in "${sources[@]}"; do paths+=("$root/$src"); done
binary="$build_dir/$name"
echo "run_fuzz: building $binary with $cxx"
"$cxx" "${target_flags[@]}" -std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root" "${defines[@]}" "${paths[@]}" "${libs[@]}" -o "$binary"

corpus="$build_dir/$name-corpus"
artifacts="$build_dir/$name-artifacts"
rm -rf "$corpus"
mkdir -p "$corpus" "$artifacts"
if [ -n "$seeds" ]; then
  cp -R "$seeds"/. "$corpus"/
fi

echo "run_fuzz: running $name for ${seconds}s"
# LeakSanitizer stops the target's threads the way a debugger does, which qemu's user
# emulation cannot: under an emulator the leak check is off (native runs keep it).
leaks=1
[ ${#emulator[@]} -gt 0 ] && leaks=0
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=$leaks:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
limits=()
if [ -n "$max_len" ]; then limits+=("-max_len=$max_len"); fi
"${emulator[@]}" "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  "${limits[@]}" -artifact_prefix="$artifacts/" "$corpus"
