#!/usr/bin/env bash
# Trains the learned evaluation from nothing and writes it to engine/src/network_weights.cpp (or
# the file named by OUT): builds bench/net_data.cpp and bench/train_net.cpp, draws the training
# openings, plays self-play games in parallel processes, holds out the first 250,000 records of
# the last process, trains and exports the net that did best on them. Everything else stays in
# the work directory, which must not hold an earlier run (the generators append).
#   bench/train_net.sh [--games N] [--processes P] [--nodes N] [--epochs E] [--work DIR]
# Defaults: 13000 games a process, one process a core, 6000 nodes a move, 14 epochs, build-net.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
games=13000
processes="$(nproc)"
nodes=6000
epochs=14
work="$root/build-net"
out="${OUT:-$root/engine/src/network_weights.cpp}"
usage() {
  echo "usage: bench/train_net.sh [--games N] [--processes P] [--nodes N] [--epochs E]" \
    "[--work DIR]" >&2
  exit 2
}
while (($#)); do
  (($# >= 2)) || usage
  case "$1" in
    --games) games="$2" ;;
    --processes) processes="$2" ;;
    --nodes) nodes="$2" ;;
    --epochs) epochs="$2" ;;
    --work) work="$2" ;;
    *) usage ;;
  esac
  shift 2
done
for n in "$games" "$processes" "$nodes" "$epochs"; do
  [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "train_net.sh: not a positive number: $n" >&2; exit 2; }
done
if [[ -n "$(ls -A "$work" 2>/dev/null)" ]]; then
  echo "train_net.sh: $work is not empty; remove it or name another with --work" >&2
  exit 2
fi
mkdir -p "$work"
work="$(cd "$work" && pwd)"
held_out_records=250000
record_bytes=68

echo "building net_data and train_net in $work"
g++ -std=c++20 -O3 -DNDEBUG -I"$root/engine/src" -I"$root/engine/include" \
  "$root/bench/net_data.cpp" "$root"/engine/src/*.cpp -o "$work/net_data" -lpthread
# The trainer only runs on the machine that builds it.
g++ -std=c++20 -O3 -march=native -DNDEBUG -pthread "$root/bench/train_net.cpp" \
  -o "$work/train_net"

# Not the match openings (armies.txt, seed 39; orthodox.txt): those measure the result. The
# orthodox start is one line repeated so that it is drawn as often as all armies together;
# net_data varies it with random plies.
echo "drawing training openings"
python3 "$root/bench/openings/armies.py" --pairs 4000 --seed 4242 --out "$work/openings.txt"
orthodox="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -"
for ((i = 0; i < 4000; i++)); do echo "$orthodox"; done >>"$work/openings.txt"

echo "playing $processes x $games games at $nodes nodes a move"
pids=()
trap '((${#pids[@]})) && kill "${pids[@]}" 2>/dev/null; true' EXIT
for ((i = 0; i < processes; i++)); do
  "$work/net_data" "$work/openings.txt" "$work/data$i.bin" "$games" "$nodes" $((777 + i)) \
    2>"$work/data$i.log" &
  pids+=($!)
done
records() {
  stat -c %s "$work"/data*.bin 2>/dev/null |
    awk -v b=$record_bytes '{s += $1} END {print int(s / b)}'
}
# pids holds the generators still playing. A failed one stops the run at once; the trap stops
# the others.
shown=$SECONDS
while ((${#pids[@]})); do
  for i in "${!pids[@]}"; do
    if kill -0 "${pids[i]}" 2>/dev/null; then continue; fi
    status=0
    wait "${pids[i]}" || status=$?
    unset "pids[i]"
    if ((status)); then
      echo "train_net.sh: net_data $i failed (exit status $status):" >&2
      cat "$work/data$i.log" >&2
      exit 1
    fi
  done
  if ((${#pids[@]} && SECONDS - shown >= 60)); then
    echo "  $(records) records, ${#pids[@]} of $processes processes playing," \
      "$((SECONDS / 60)) min"
    shown=$SECONDS
  fi
  sleep 1
done
echo "  $(records) records"

last=$((processes - 1))
head -c $((held_out_records * record_bytes)) "$work/data$last.bin" >"$work/held_out.bin"
tail -c +$((held_out_records * record_bytes + 1)) "$work/data$last.bin" >"$work/data$last.rest.bin"
train=()
for ((i = 0; i < last; i++)); do train+=("$work/data$i.bin"); done
train+=("$work/data$last.rest.bin")
echo "held out: $(($(wc -c <"$work/held_out.bin") / record_bytes)) records of data$last.bin"

"$work/train_net" "${train[@]}" --valid "$work/held_out.bin" --hidden 128 --epochs "$epochs" \
  --out "$work/net.bin"
"$work/train_net" --export "$work/net.bin.best" "$out"
echo "wrote $out"
