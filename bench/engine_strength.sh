#!/usr/bin/env bash
# The engine's strength in one run: search speed (the bench tool's fixed-depth search), level
# 5 against full-strength fairy-stockfish on variant armies and against stockfish limited to
# UCI_Elo 2200 in orthodox chess, and the level ladder (each level against the next and
# against one fixed reference). One thread per engine, at most $CONCURRENCY games at a time.
# Levels 1 to 4 stop on node budgets long before the game's 1000 ms per level, which they are
# given, so their games do not depend on the machine; level 5 has no budget and gets LEVEL5_MS
# (the game gives it 5000 ms), so the step from level 4 to 5 grows with the machine's speed
# and shrinks with its load. About 150 games per pair keep the error bar near +-60 Elo.
# Needs a build (scripts/build.sh); match.py installs Debian's stockfish and fairy-stockfish
# when they are missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
bench="${ZORVATHAN_ENGINE_BENCH:-$root/build/engine/zorvathan-engine-bench}"
uci="${ZORVATHAN_UCI:-$root/build/engine/zorvathan-uci}"
games="${GAMES:-200}"
ladder_games="${LADDER_GAMES:-150}"
ms="${MS:-100}"
level5_ms="${LEVEL5_MS:-250}"
reference="${REFERENCE:-sf:elo=1500}"
conc="${CONCURRENCY:-2}"

match() { nice -n 10 python3 "$here/match.py" --concurrency "$conc" "$@" 2>/dev/null; }

echo "== bench"
"$bench" bench "${BENCH_DEPTH:-13}" | tail -1
echo "== level 5 against the references ($games games each, $ms ms per move)"
match --a "ours:bin=$uci,level=5" --b fsf --openings variant --games "$games" --ms "$ms"
match --a "ours:bin=$uci,level=5" --b sf:elo=2200 --openings orthodox --games "$games" --ms "$ms"
think() { if [ "$1" = 5 ]; then echo "$level5_ms"; else echo $(($1 * 1000)); fi; }
echo "== ladder ($ladder_games games each, orthodox, level 5 at $level5_ms ms per move)"
for low in 1 2 3 4; do
  high=$((low + 1))
  match --a "ours:bin=$uci,level=$low,ms=$(think $low)" \
    --b "ours:bin=$uci,level=$high,ms=$(think $high)" --openings orthodox --games "$ladder_games"
done
echo "== each level against $reference ($ladder_games games each, $ms ms per move for it)"
for level in 1 2 3 4 5; do
  match --a "ours:bin=$uci,level=$level,ms=$(think $level)" --b "$reference" \
    --openings orthodox --games "$ladder_games" --ms "$ms"
done
