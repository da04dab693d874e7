#!/usr/bin/env python3
"""Draws the variant openings of engine matches: pairs of 39-point armies, each side drawn
independently, and writes them to armies.txt next to this script (one opening a line: the
6-field FEN, then the engine's variant fields). The seed is fixed, so running it again gives
the same file; bench/match.py reads the file. --out writes elsewhere, so that openings drawn
with another seed (the learned evaluation's training games) leave the match file alone.

An army keeps the rules of a hidden setup: pawn 1, knight and bishop 3, rook 5, archbishop 6,
chancellor 8, queen 9, Zorvathan 13, exactly 39 in all; the king on e1 (e8); every piece on its
own half; a rank holds pieces only when every rank behind it is full. Neither side may stand
in check. Two more limits keep the referee (fairy-stockfish, which knows no unmoved pawns)
in agreement with the game's rules: pawns stand on the second rank only, where both let them
double-step, and no army is the orthodox one (which could castle).

  bench/openings/armies.py [--pairs N] [--seed S] [--out FILE]
"""

import argparse
import os
import random
from collections import Counter

HERE = os.path.dirname(os.path.abspath(__file__))
WEIGHT = {"N": 3, "B": 3, "R": 5, "A": 6, "C": 8, "Q": 9, "Z": 13}
BUDGET = 39
ORTHODOX = ("RNBQKBNR", "PPPPPPPP")
FILES = "abcdefgh"
KING_FILE = 4

# Moves by piece: leaps, diagonal slides, straight slides.
KNIGHT = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
DIAGONAL = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
STRAIGHT = [(1, 0), (-1, 0), (0, 1), (0, -1)]
MOVES = {"N": (KNIGHT, []), "B": ([], DIAGONAL), "R": ([], STRAIGHT),
         "Q": ([], DIAGONAL + STRAIGHT), "A": (KNIGHT, DIAGONAL), "C": (KNIGHT, STRAIGHT),
         "Z": (KNIGHT, DIAGONAL + STRAIGHT)}


def draw_army(rng):
    """One army as rows from its own back rank forward, '.' for an empty square."""
    while True:
        pawns = rng.randint(0, 8)
        left = BUDGET - pawns
        pieces = []
        while left > 0:
            fits = [t for t in WEIGHT if WEIGHT[t] <= left]
            if not fits:
                break
            t = rng.choice(fits)
            pieces.append(t)
            left -= WEIGHT[t]
        if left:
            continue
        rng.shuffle(pieces)
        back_files = [f for f in range(8) if f != KING_FILE]
        back = ["."] * 8
        back[KING_FILE] = "K"
        if len(pieces) < 7:
            if pawns:  # the back rank is not full, so nothing may stand before it
                continue
            for f, t in zip(rng.sample(back_files, len(pieces)), pieces):
                back[f] = t
            return ["".join(back)]
        for f, t in zip(back_files, pieces[:7]):
            back[f] = t
        rest = pieces[7:]
        if pawns + len(rest) <= 8:
            second = ["."] * 8
            for f, t in zip(rng.sample(range(8), pawns + len(rest)), ["P"] * pawns + rest):
                second[f] = t
            rows = ["".join(back), "".join(second)]
        else:
            # The second rank is full: every pawn and some pieces there, the others beyond.
            on_second = ["P"] * pawns + rest[:8 - pawns]
            beyond = rest[8 - pawns:]
            if len(beyond) > 8:
                continue
            rng.shuffle(on_second)
            third = ["."] * 8
            for f, t in zip(rng.sample(range(8), len(beyond)), beyond):
                third[f] = t
            rows = ["".join(back), "".join(on_second), "".join(third)]
        if tuple(rows) == ORTHODOX:
            continue
        return rows


def board_of(white, black):
    """8x8 list indexed [rank][file], rank 0 = rank 1; White upper case."""
    board = [["."] * 8 for _ in range(8)]
    for i, row in enumerate(white):
        for f, c in enumerate(row):
            board[i][f] = c
    for i, row in enumerate(black):
        for f, c in enumerate(row):
            if c != ".":
                board[7 - i][f] = c.lower()
    return board


def attacked(board, rank, file, by_white):
    for r in range(8):
        for f in range(8):
            c = board[r][f]
            if c == "." or c.isupper() != by_white:
                continue
            t = c.upper()
            if t == "P":
                if rank - r == (1 if by_white else -1) and abs(file - f) == 1:
                    return True
                continue
            if t == "K":
                if max(abs(rank - r), abs(file - f)) == 1:
                    return True
                continue
            leaps, slides = MOVES[t]
            if (rank - r, file - f) in [(dr, df) for df, dr in leaps]:
                return True
            for df, dr in slides:
                rr, ff = r + dr, f + df
                while 0 <= rr < 8 and 0 <= ff < 8:
                    if (rr, ff) == (rank, file):
                        return True
                    if board[rr][ff] != ".":
                        break
                    rr, ff = rr + dr, ff + df
    return False


def playable(white, black):
    board = board_of(white, black)
    return not attacked(board, 0, KING_FILE, False) and not attacked(board, 7, KING_FILE, True)


def compress(row):
    out, empty = "", 0
    for c in row:
        if c == ".":
            empty += 1
            continue
        if empty:
            out += str(empty)
            empty = 0
        out += c
    return out + (str(empty) if empty else "")


def opening_line(white, black):
    """The 6-field FEN, then the engine's variant fields (both sides variant, unmoved pawns)."""
    board = board_of(white, black)
    fen = "/".join(compress(board[r]) for r in range(7, -1, -1)) + " w - - 0 1"
    pawns = "".join(FILES[f] + str(r + 1) for r in range(7, -1, -1) for f in range(8)
                    if board[r][f] in "Pp")
    return f"{fen} Vv {pawns or '-'}"


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--pairs", type=int, default=256)
    p.add_argument("--seed", type=int, default=39)
    p.add_argument("--out", default=os.path.join(HERE, "armies.txt"))
    args = p.parse_args()
    rng = random.Random(args.seed)
    lines, seen = [], set()
    kinds = Counter()
    while len(lines) < args.pairs:
        white, black = draw_army(rng), draw_army(rng)
        if (tuple(white), tuple(black)) in seen or not playable(white, black):
            continue
        seen.add((tuple(white), tuple(black)))
        lines.append(opening_line(white, black))
        for army in (white, black):
            kinds.update(set("".join(army)) - set(".K"))
    with open(args.out, "w") as out:
        out.write(f"# {args.pairs} pairs of 39-point armies drawn by armies.py, seed {args.seed}."
                  "\n# Armies holding each piece: "
                  + ", ".join(f"{k} {kinds[k]}" for k in "PNBRACQZ") + "\n")
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
