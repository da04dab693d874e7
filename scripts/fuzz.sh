#!/usr/bin/env bash
# Builds the FEN fuzz target with clang into ./build-fuzz and runs it for a bounded time
# (seconds, 60 by default), starting from the committed seed corpus. New inputs go to
# build-fuzz/corpus, crashes to build-fuzz/artifacts; the committed seeds are left alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORVATHAN_FUZZ=ON -DZORVATHAN_TESTS=OFF
cmake --build "$build" --target fuzz_fen --parallel "$(nproc)"
mkdir -p "$build/corpus" "$build/artifacts"
"$build/fuzz/fuzz_fen" -max_total_time="$seconds" -max_len=256 -timeout=10 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
  "$build/corpus" "$root/fuzz/corpus/fen"
