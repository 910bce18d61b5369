#!/usr/bin/env bash
# Builds every libFuzzer target (clang, sanitizers) in build-fuzz and runs each for a bounded time.
#   tools/fuzz.sh [SECONDS per target, default 60]
# Corpora live below var/fuzz/<target>; a crash or a hang leaves its input in
# var/fuzz/<target>-crashes and makes the script exit non-zero.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: $0 [SECONDS per target]" >&2
  exit 2
fi
build="$root/build-fuzz"

# The libraries get coverage instrumentation too, so that the fuzzer is guided by the code under test.
instrument="-fsanitize=fuzzer-no-link,address,undefined"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DVZ_FUZZ=ON -DVZ_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" >/dev/null || exit 1

mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_fuzz\): .*/\1/p' |
  grep -v '^cmake_' | sort -u)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets found" >&2
  exit 1
fi
cmake --build "$build" --target "${targets[@]}" || exit 1

failed=()
for target in "${targets[@]}"; do
  binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  corpus="$root/var/fuzz/$target"
  crashes="$root/var/fuzz/$target-crashes"
  mkdir -p "$corpus" "$crashes"
  echo "== $target: ${seconds}s"
  # An input that runs longer than 30 s counts as a hang and fails the target like a crash.
  if ! "$binary" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$corpus"; then
    failed+=("$target")
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "crashed: ${failed[*]} (inputs below var/fuzz/<target>-crashes)" >&2
  exit 1
fi
echo "all fuzz targets ran clean"
