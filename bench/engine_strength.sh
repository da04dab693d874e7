#!/usr/bin/env bash
# Search speed (the bench tool's fixed-depth search) and short matches between neighbouring
# difficulty levels, each level thinking 20 ms per level per move (the game gives 1000 ms
# per level). Prints nodes per second and each match's score from the lower level's view.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="${ZORVATHAN_ENGINE_BENCH:-$root/build/engine/zorvathan-engine-bench}"
games="${GAMES:-12}"
ms_per_level="${MS_PER_LEVEL:-20}"

echo "== bench"
"$bench" bench "${BENCH_DEPTH:-13}" | tail -1
echo "== level matches ($games games each, both colours, $ms_per_level ms per level per move)"
for low in 1 2 3 4; do
  high=$((low + 1))
  # The match tool gives one think time to both sides: use the higher level's.
  "$bench" match "$low" "$high" "$games" $((ms_per_level * high)) &
done
wait
