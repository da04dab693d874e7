#!/usr/bin/env bash
# Builds the fuzz targets with clang into ./build-fuzz and runs each named one (all by default:
# fen state_map snapshot move_list) for a bounded time (seconds, 60 by default), starting from
# its committed seed corpus in fuzz/corpus/<name>. New inputs go to build-fuzz/corpus/<name>,
# crashes to build-fuzz/artifacts/<name>; the committed seeds are left alone.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then targets=(fen state_map snapshot move_list); fi
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORVATHAN_FUZZ=ON -DZORVATHAN_TESTS=OFF
build_targets=()
for target in "${targets[@]}"; do build_targets+=(--target "fuzz_$target"); done
cmake --build "$build" "${build_targets[@]}" --parallel "$(nproc)"
for target in "${targets[@]}"; do
  # The FEN corpus predates the per-target folders and stays where it was.
  corpus="$build/corpus/$target"
  if [ "$target" = fen ]; then corpus="$build/corpus"; fi
  mkdir -p "$corpus" "$build/artifacts/$target"
  max_len=256
  if [ "$target" != fen ]; then max_len=2048; fi
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -artifact_prefix="$build/artifacts/$target/" -print_final_stats=1 \
    "$corpus" "$root/fuzz/corpus/$target"
done
