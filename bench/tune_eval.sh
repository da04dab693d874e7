#!/usr/bin/env bash
# Fits the evaluation's weights to games written by bench/tune_games.py and writes them to
# engine/src/eval_weights.h (or the header named by OUT). Compiles the engine with the tuner.
#   bench/tune_eval.sh GAMES [--lambda L] [--iterations N] [--rate R] [--reg C]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
games="$1"
shift
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O2 -DNDEBUG -I"$root/engine/src" -I"$root/engine/include" \
  "$root/bench/tune_eval.cpp" "$root"/engine/src/*.cpp -o "$out/tune_eval" -lpthread
"$out/tune_eval" "$games" "${OUT:-$root/engine/src/eval_weights.h}" "$@"
