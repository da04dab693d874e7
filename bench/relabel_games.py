#!/usr/bin/env python3
"""Relabels games of bench/tune_games.py with deeper searches by stronger engines.

Reads a games file in tune_games.py's form and writes the same games with each searched
score replaced by a new search of that position at --nodes (centipawns, side to move):
Debian's stockfish for orthodox games (rules field "-"), fairy-stockfish with the variant
definitions of match.py for the others. Only positions the tuner learns from are searched
(side to move not in check, the move played neither a capture nor a promotion); the others
get "-". Games are written in the order read, so the tuner holds out the same games.

Stockfish reports centipawns scaled to its win rate, fairy-stockfish pawn units; --sf-scale
multiplies stockfish's scores so that both kinds of game speak one scale. --measure-scale N
searches N orthodox positions with both engines at --nodes and prints two estimates of that
ratio (in 5,442 games at 15,000 nodes: 0.99 as a median ratio, 0.94 as a slope).

  bench/relabel_games.py --in games.txt --out relabeled.txt --nodes 20000 --concurrency 4 \\
      --sf-scale 0.99
  bench/relabel_games.py --in games.txt --measure-scale 2000 --nodes 15000
"""

import argparse
import statistics
import sys
import threading
import time

from match import Engine
from tune_games import MATE_SCORE, reported_score, set_position


def parse_game(line):
    fields = line.rstrip("\n").split("\t")
    if len(fields) < 6:
        return None
    rules = fields[2]
    opening = {"fen": fields[1], "rules": rules, "moves": fields[3].split(),
               "variant": rules != "-"}
    return fields, opening, fields[4].split(), fields[5].split()


def board_of(placement):
    """Square name ("e4") to piece letter, from a FEN's first field."""
    board = {}
    for r, row in enumerate(placement.split("/")):
        rank, f, digits = 8 - r, 0, ""
        for ch in row + "/":
            if ch.isdigit():
                digits += ch
                continue
            if digits:
                f, digits = f + int(digits), ""
            if ch.isalpha():
                board["abcdefgh"[f] + str(rank)] = ch
                f += 1
    return board


def learned_from(engine, opening, moves, move):
    """Whether the tuner uses the position before `move`: no check, no capture, no promotion."""
    set_position(engine, opening, moves)
    engine.proc.send("d")
    fen = ""
    for line in engine.proc.read_until("Checkers:", 30):
        if line.startswith("Fen: "):
            fen = line[5:]
    if line[len("Checkers:"):].strip():
        return False
    fields = fen.split()
    board = board_of(fields[0])
    source, target = move[:2], move[2:4]
    en_passant = len(fields) > 3 and target == fields[3] and board.get(source, "") in "pP"
    return target not in board and not en_passant and len(move) == 4


def search(engine, nodes):
    """Searches the position last set; the score of the deepest report, mates as MATE_SCORE."""
    engine.proc.send(f"go nodes {nodes}")
    score = None
    for line in engine.proc.read_until("bestmove", 120):
        score = reported_score(line.split(), score)
    return score


def scaled(score, factor):
    if abs(score) >= MATE_SCORE:
        return score
    return max(-MATE_SCORE + 1, min(MATE_SCORE - 1, round(score * factor)))


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--in", dest="games", required=True)
    p.add_argument("--out")
    p.add_argument("--nodes", type=int, default=15000)
    p.add_argument("--concurrency", type=int, default=4)
    p.add_argument("--sf-scale", type=float, default=1.0)
    p.add_argument("--measure-scale", type=int, metavar="N",
                   help="compare the engines on N orthodox positions instead of relabelling")
    args = p.parse_args()
    if not args.out and not args.measure_scale:
        sys.exit("--out or --measure-scale is needed")

    with open(args.games) as f:
        games = [g for g in map(parse_game, f) if g]
    if args.measure_scale:
        games = [g for g in games if not g[1]["variant"]]

    lock = threading.Lock()
    state = {"next": 0, "written": 0, "searched": 0, "stop": False}
    done = {}
    pairs = []  # (stockfish, fairy-stockfish) scores of one orthodox position
    out = open(args.out, "w") if args.out else None
    started = time.monotonic()

    def write_ready():
        while state["written"] in done:
            out.write(done.pop(state["written"]))
            state["written"] += 1
        out.flush()

    def worker():
        engines = {}

        def engine(kind, opening):
            if kind not in engines:
                engines[kind] = Engine(kind, 0)
                engines[kind].start()
            engines[kind].new_game(opening)
            return engines[kind]

        try:
            while True:
                with lock:
                    if state["stop"] or state["next"] >= len(games):
                        return
                    index = state["next"]
                    state["next"] += 1
                fields, opening, moves, scores = games[index]
                main_kind = "fsf" if opening["variant"] else "sf"
                e = engine(main_kind, opening)
                other = engine("fsf", opening) if args.measure_scale else None
                labels, searched = [], 0
                for i, move in enumerate(moves[:len(scores)]):
                    played = opening["moves"] + moves[:i]
                    if scores[i] == "-" or not learned_from(e, opening, played, move):
                        labels.append("-")
                        continue
                    score = search(e, args.nodes)
                    searched += 1
                    if score is None:
                        labels.append("-")
                        continue
                    if other:
                        set_position(other, opening, played)
                        theirs = search(other, args.nodes)
                        if theirs is not None:
                            with lock:
                                pairs.append((score, theirs))
                    elif main_kind == "sf":
                        score = scaled(score, args.sf_scale)
                    labels.append(str(score))
                with lock:
                    state["searched"] += searched
                    if out:
                        done[index] = "\t".join(fields[:5] + [" ".join(labels)]) + "\n"
                        write_ready()
                    finished = state["written"] if out else index
                    if args.measure_scale and len(pairs) >= args.measure_scale:
                        state["stop"] = True
                    if index % 50 == 0:
                        rate = state["searched"] / max(1e-9, time.monotonic() - started)
                        pairs_done = f", {len(pairs)} pairs" if args.measure_scale else ""
                        print(f"  {finished}/{len(games)} games, {state['searched']} positions, "
                              f"{rate:.1f} a second{pairs_done}", file=sys.stderr, flush=True)
        finally:
            for e in engines.values():
                e.close()

    threads = [threading.Thread(target=worker) for _ in range(max(1, args.concurrency))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.monotonic() - started
    print(f"{state['searched']} positions searched in {elapsed:.0f} s", file=sys.stderr)

    if args.measure_scale:
        report_scale(pairs)


def report_scale(pairs):
    """Fairy-stockfish's score as a multiple of stockfish's, two robust ways."""
    near = [(s, f) for s, f in pairs if abs(s) < 600 and abs(f) < 600]
    slope = sum(s * f for s, f in near) / max(1, sum(s * s for s, _ in near))
    ratios = [f / s for s, f in pairs if 50 <= abs(s) < 600 and abs(f) < 600 and f * s > 0]
    print(f"{len(pairs)} positions; least-squares slope through 0 over |score| < 600: "
          f"{slope:.3f} ({len(near)} positions); median ratio over 50 <= |sf| < 600: "
          f"{statistics.median(ratios) if ratios else float('nan'):.3f} "
          f"({len(ratios)} positions)")


if __name__ == "__main__":
    main()
