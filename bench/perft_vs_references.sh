#!/usr/bin/env bash
# Perft speed of our engine beside Debian's stockfish (orthodox start position) and
# fairy-stockfish (variant positions, defined in variants.ini), one thread each, run side by
# side so that both see the same machine load. Prints node counts, times and speed ratios.
# Needs a build (scripts/build.sh); installs Debian's stockfish and fairy-stockfish when missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
bench="${ZORVATHAN_ENGINE_BENCH:-$root/build/engine/zorvathan-engine-bench}"
rounds="${ROUNDS:-3}"
for program in stockfish fairy-stockfish; do
  if ! command -v "$program" >/dev/null && [ ! -x "/usr/games/$program" ]; then
    apt-get install -y "$program" >/dev/null
  fi
done
stockfish="${STOCKFISH:-$(command -v stockfish || echo /usr/games/stockfish)}"
fairy="${FAIRY_STOCKFISH:-$(command -v fairy-stockfish || echo /usr/games/fairy-stockfish)}"

now() { date +%s.%N; }

# Best wall time of $rounds runs of a command; sets $nodes from its output.
time_best() {
  local best="" start end t out
  for _ in $(seq "$rounds"); do
    start=$(now)
    out="$("$@")"
    end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  nodes=$(echo "$out" | grep -Eo '(nodes|Nodes searched:) [0-9]+' | tail -1 | grep -Eo '[0-9]+')
  elapsed=$best
}

ours() { "$bench" perft "$1" "$2"; }
sf_perft() {
  printf 'setoption name Threads value 1\nposition %s\ngo perft %s\nquit\n' "$1" "$2" | "$stockfish"
}
fairy_perft() {
  printf 'setoption name Threads value 1\nsetoption name VariantPath value %s\nsetoption name UCI_Variant value zorvathan\nposition fen %s\ngo perft %s\nquit\n' \
    "$here/variants.ini" "$1" "$2" | "$fairy"
}

report() {  # name depth ourNodes ourTime theirNodes theirTime peer
  local ratio
  ratio=$(echo "$6 / $4" | bc -l)
  printf '%-28s d%s  ours %12s nodes %7.3f s | %-15s %12s nodes %7.3f s | speed ratio %.2fx\n' \
    "$1" "$2" "$3" "$4" "$7" "$5" "$6" "$ratio"
  if [ "$3" != "$5" ]; then echo "  node counts differ!"; fi
}

echo "== orthodox: ours vs stockfish (bulk counting, one thread)"
time_best ours "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -" 6
on=$nodes ot=$elapsed
time_best sf_perft "startpos" 6
report "start position" 6 "$on" "$ot" "$nodes" "$elapsed" stockfish

echo "== variant: ours vs fairy-stockfish"
# Every side is a variant side with all pawns unmoved on their home rows, so that double
# steps, castling (none) and promotions (Q R B N A C Z) mean the same to both engines.
home="a2b2c2d2e2f2g2h2a7b7c7d7e7f7g7h7"
variant_positions=(
  "armies A/C|rnbckbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w - - 0 1|Vv $home|5"
  "Zorvathan armies|rnbzkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBZKBNR w - - 0 1|Vv $home|5"
  "middle game|r1bzkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BCKB1R w - - 0 1|Vv a7b7c7d7f7g7h7a2b2c2d2f2g2h2|5"
  "promotions|3ak3/1P4P1/8/8/2Z5/8/1p4p1/3CK3 w - - 0 1|Vv -|5"
)
for entry in "${variant_positions[@]}"; do
  IFS='|' read -r name fen extra depth <<<"$entry"
  time_best ours "$fen $extra" "$depth"
  on=$nodes ot=$elapsed
  time_best fairy_perft "$fen" "$depth"
  report "$name" "$depth" "$on" "$ot" "$nodes" "$elapsed" fairy-stockfish
done
