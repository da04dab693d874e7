#!/usr/bin/env bash
# Compares how two builds of the LAN host hold up under a guest's flood: runs the
# lan_flood_bench binaries of both, one after the other, and prints what each reports (the
# longest wait of the event loop, memory, whether the flooding guest was dropped). Build the
# target in each tree first (ninja -C <build> lan_flood_bench) or copy the binaries aside.
# Each build runs twice: a guest that never reads the answers, then one that reads them.
#   bench/lan_flood.sh <before binary> <after binary> [seconds]
set -euo pipefail
before="$1"
after="$2"
seconds="${3:-20}"
home="$(mktemp -d)"
runtime="$(mktemp -d)"
trap 'rm -rf "$home" "$runtime"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen

for mode in "" --reads; do
  for build in before after; do
    binary="$before"
    if [ "$build" = after ]; then binary="$after"; fi
    echo "== $build ($binary), $seconds s of flood ${mode:-(answers never read)}"
    "$binary" --seconds "$seconds" $mode 2> /dev/null
  done
done
