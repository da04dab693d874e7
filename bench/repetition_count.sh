#!/usr/bin/env bash
# Repetition count over a 300-ply game: replay after every move against the followed history.
# Compiles the rules core with the benchmark, optimised; needs no build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O2 -DNDEBUG -I"$root/src" "$root/bench/repetition_count.cpp" \
  "$root"/src/rules/*.cpp -o "$out/repetition_count"
"$out/repetition_count"
