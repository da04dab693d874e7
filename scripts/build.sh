#!/usr/bin/env bash
# Configures and builds into ./build (or $ZORVATHAN_BUILD_DIR). Extra arguments go to CMake;
# with `--target NAME` first, only that target and what it needs are built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZORVATHAN_BUILD_DIR:-$root/build}"
target=()
if [ "${1:-}" = "--target" ]; then
  target=(--target "$2")
  shift 2
fi
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S "$root" -B "$build" -G Ninja -DZORVATHAN_WERROR="$werror" "$@"
cmake --build "$build" --parallel "$(nproc)" "${target[@]}"
