#!/usr/bin/env python3
"""Games for tuning the evaluation: fairy-stockfish against itself at a small node budget.

Plays from the match openings (variant armies and the orthodox book), refereed as in
match.py, and writes one line per game: the result from White's view, the opening, the
moves and the searching side's score (centipawns, side to move) after each played move.
The budget per move is drawn at random and one early move is chosen at random, so that the
same opening gives different games.

  bench/tune_games.py --games 4000 --out /tmp/games.txt --concurrency 4
"""

import argparse
import random
import sys
import threading

from match import (Engine, Referee, insufficient, orthodox_openings, variant_openings)

MATE_SCORE = 3000


def reported_score(parts, score):
    """The score of an info line split into words (mates as MATE_SCORE), else score."""
    if "score" in parts:
        i = parts.index("score")
        if parts[i + 1] == "cp":
            return int(parts[i + 2])
        if parts[i + 1] == "mate":
            return MATE_SCORE if int(parts[i + 2]) > 0 else -MATE_SCORE
    return score


def set_position(engine, opening, moves):
    engine.proc.send(f"position fen {opening['fen']} moves {' '.join(moves)}".rstrip())


def search(engine, opening, moves, nodes):
    set_position(engine, opening, moves)
    engine.proc.send(f"go nodes {nodes}")
    score = 0
    for line in engine.proc.read_until("bestmove", 60):
        parts = line.split()
        score = reported_score(parts, score)
        if parts and parts[0] == "bestmove":
            return parts[1], score


def play(engine, referee, opening, rng, max_plies):
    engine.new_game(opening)
    moves = list(opening["moves"])
    first = len(moves)
    scores = []
    seen = {}
    random_ply = rng.randrange(2, 12)
    lopsided = 0
    while True:
        legal, fen, check = referee.inspect(opening, moves)
        fields = fen.split()
        white = fields[1] == "w"
        key = " ".join(fields[:4])
        seen[key] = seen.get(key, 0) + 1
        if not legal:
            return (0 if white else 1) if check else 0.5, first, moves, scores
        if seen[key] >= 3 or int(fields[4]) >= 100 or insufficient(fields[0]):
            return 0.5, first, moves, scores
        if len(moves) - first >= max_plies:
            return 0.5, first, moves, scores
        move, score = search(engine, opening, moves, rng.randrange(1500, 6000))
        if len(moves) - first == random_ply:
            move = rng.choice(sorted(legal))
            score = None
        # A score far beyond any doubt for several moves ends the game.
        if score is not None and abs(score) >= 1200:
            lopsided += 1
            if lopsided >= 6:
                winner_white = (score > 0) == white
                scores.append(score)
                moves.append(move)
                return (1 if winner_white else 0), first, moves, scores
        else:
            lopsided = 0
        if move not in legal:
            sys.exit(f"illegal move {move} in {fen}")
        scores.append("-" if score is None else score)
        moves.append(move)


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--games", type=int, default=1000)
    p.add_argument("--out", required=True)
    p.add_argument("--concurrency", type=int, default=4)
    p.add_argument("--max-plies", type=int, default=300)
    p.add_argument("--seed", type=int, default=1)
    args = p.parse_args()

    openings = variant_openings() + orthodox_openings()
    lock = threading.Lock()
    state = {"next": 0}
    out = open(args.out, "a")

    def worker(wid):
        rng = random.Random(args.seed * 1000 + wid)
        engine, referee = Engine("fsf", 0), Referee()
        engine.start()
        try:
            while True:
                with lock:
                    if state["next"] >= args.games:
                        return
                    index = state["next"]
                    state["next"] += 1
                opening = openings[index % len(openings)]
                result, first, moves, scores = play(engine, referee, opening, rng,
                                                    args.max_plies)
                with lock:
                    out.write(f"{result}\t{opening['fen']}\t{opening['rules']}\t"
                              f"{' '.join(moves[:first])}\t{' '.join(moves[first:])}\t"
                              f"{' '.join(map(str, scores))}\n")
                    out.flush()
                    if index % 50 == 0:
                        print(f"  {index} games", file=sys.stderr, flush=True)
        finally:
            engine.close()
            referee.close()

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(args.concurrency)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


if __name__ == "__main__":
    main()
