#!/usr/bin/env python3
"""Engine matches over UCI, refereed move by move by a separate fairy-stockfish process.

Plays engine A against engine B from a set of openings, each opening once with each colour,
and prints A's wins, draws and losses with an Elo estimate and its 95% error bar. With
--sprt it stops as soon as a sequential test accepts or rejects "A is at least elo1 better
than B" against "A is no better than elo0" (for self-play of a changed engine against the
previous build).

Openings: variant ones are pairs of 39-point armies drawn at random by openings/armies.py
(written to openings/armies.txt); orthodox ones are the lines of the book openings/orthodox.txt.
The machine's load average is printed at the start and the end of a run.

Engines are given as NAME[:key=value,...]:
  ours     our UCI front-end; keys: bin (default build/engine/zorvathan-uci), level (1-5)
  fsf      Debian's fairy-stockfish; keys: skill (Skill Level 0-20)
  sf       Debian's stockfish; keys: elo (UCI_Elo, limits strength)
Common keys: ms (think time per move, default --ms), threads (default 1).

Examples:
  bench/match.py --a ours:level=5 --b fsf --openings variant --games 200 --ms 100
  bench/match.py --a ours:bin=new/zorvathan-uci --b ours:bin=old/zorvathan-uci \\
      --openings mixed --ms 30 --sprt 0 10
"""

import argparse
import math
import os
import random
import select
import shutil
import subprocess
import sys
import threading
import time

# Seconds an engine may take to start: on a machine busy with builds, a niced process waits.
STARTUP_TIMEOUT = 60
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
VARIANTS_INI = os.path.join(HERE, "variants.ini")

OPENINGS = os.path.join(HERE, "openings")


def read_lines(name):
    with open(os.path.join(OPENINGS, name)) as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def variant_openings():
    """Pairs of 39-point armies drawn by openings/armies.py, both sides variant."""
    openings = []
    for line in read_lines("armies.txt"):
        fields = line.split()
        openings.append({"fen": " ".join(fields[:6]), "rules": " ".join(fields[6:]),
                         "moves": [], "variant": True})
    return openings


def orthodox_openings():
    """The lines of openings/orthodox.txt, played from the start position."""
    start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    return [{"fen": start, "rules": "-", "moves": line.split(), "variant": False}
            for line in read_lines("orthodox.txt")]


def find_program(name):
    path = shutil.which(name) or shutil.which(name, path="/usr/games")
    if path:
        return path
    if os.geteuid() == 0 and shutil.which("apt-get"):
        print(f"installing {name}", file=sys.stderr)
        subprocess.run(["apt-get", "install", "-y", name], check=False,
                       stdout=subprocess.DEVNULL)
        path = shutil.which(name) or shutil.which(name, path="/usr/games")
    if not path:
        sys.exit(f"{name} not found: apt-get install {name}")
    return path


class Process:
    """A line-oriented child process with read time-outs."""

    def __init__(self, argv):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, bufsize=0)
        self.buffer = b""

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def read_line(self, deadline):
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 65536)
                if not chunk:
                    raise EOFError
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode(errors="replace").rstrip("\r")

    def read_until(self, prefix, timeout):
        deadline = time.monotonic() + timeout
        lines = []
        while True:
            line = self.read_line(deadline)
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=2)
        except Exception:
            self.proc.kill()
            self.proc.wait()


class Engine:
    def __init__(self, described, default_ms):
        name, _, rest = described.partition(":")
        self.opts = dict(kv.split("=", 1) for kv in rest.split(",") if kv)
        self.kind = name
        self.ms = int(self.opts.get("ms", default_ms))
        self.label = described
        if name == "ours":
            self.argv = [self.opts.get("bin", os.path.join(ROOT, "build/engine/zorvathan-uci"))]
        elif name == "fsf":
            self.argv = [find_program("fairy-stockfish")]
        elif name == "sf":
            self.argv = [find_program("stockfish")]
        else:
            sys.exit(f"unknown engine {name}")
        self.proc = None
        self.variant = None
        self.think_seconds = 0.0  # from go to bestmove, over every move played
        self.think_moves = 0

    def start(self):
        self.proc = Process(self.argv)
        self.variant = None
        self.proc.send("uci")
        self.proc.read_until("uciok", STARTUP_TIMEOUT)
        options = {"Threads": self.opts.get("threads", "1")}
        if self.kind == "ours":
            options["Level"] = self.opts.get("level", "5")
        elif self.kind == "fsf":
            options["VariantPath"] = VARIANTS_INI
            if "skill" in self.opts:
                options["Skill Level"] = self.opts["skill"]
        elif self.kind == "sf" and "elo" in self.opts:
            options["UCI_LimitStrength"] = "true"
            options["UCI_Elo"] = self.opts["elo"]
        for k, v in options.items():
            self.proc.send(f"setoption name {k} value {v}")

    def new_game(self, opening):
        if self.kind == "fsf":
            variant = "zorvathan" if opening["variant"] else "chess"
            if variant != self.variant:
                self.proc.send(f"setoption name UCI_Variant value {variant}")
                self.variant = variant
        self.proc.send("ucinewgame")
        self.proc.send("isready")
        self.proc.read_until("readyok", 30)

    def best_move(self, opening, moves):
        fen = opening["fen"]
        if self.kind == "ours":
            fen += " " + opening["rules"]
        self.proc.send(f"position fen {fen} moves {' '.join(moves)}".rstrip())
        self.proc.send(f"go movetime {self.ms}")
        asked = time.monotonic()
        # Generous: a loaded machine delays answers; a real hang still ends the game.
        for line in self.proc.read_until("bestmove", self.ms / 1000 * 3 + 5):
            if line.startswith("bestmove"):
                self.think_seconds += time.monotonic() - asked
                self.think_moves += 1
                parts = line.split()
                return parts[1] if len(parts) > 1 else "0000"

    def close(self):
        if self.proc:
            self.proc.close()


class Referee:
    """Fairy-stockfish as the judge of legality, check and the position's FEN."""

    def __init__(self):
        self.proc = Process([find_program("fairy-stockfish")])
        self.proc.send("uci")
        self.proc.read_until("uciok", STARTUP_TIMEOUT)
        self.proc.send(f"setoption name VariantPath value {VARIANTS_INI}")
        self.variant = None

    def inspect(self, opening, moves):
        variant = "zorvathan" if opening["variant"] else "chess"
        if variant != self.variant:
            self.proc.send(f"setoption name UCI_Variant value {variant}")
            self.variant = variant
        self.proc.send(f"position fen {opening['fen']} moves {' '.join(moves)}".rstrip())
        self.proc.send("go perft 1")
        legal = set()
        for line in self.proc.read_until("Nodes searched", 30):
            if line.endswith(": 1") and " " not in line[:-3]:
                legal.add(line[:-3])
        self.proc.send("d")
        fen, check = "", False
        for line in self.proc.read_until("Checkers:", 30):
            if line.startswith("Fen: "):
                fen = line[5:]
        check = bool(line[len("Checkers:"):].strip())
        return legal, fen, check

    def close(self):
        self.proc.close()


def insufficient(placement):
    pieces = [c for c in placement if c.isalpha() and c not in "kK"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")


def play_game(white, black, referee, opening, max_plies):
    """Returns (result from White's view: 1, 0.5 or 0, reason, plies)."""
    for e in (white, black):
        e.new_game(opening)
    moves = list(opening["moves"])
    seen = {}
    for ply in range(max_plies):
        legal, fen, check = referee.inspect(opening, moves)
        fields = fen.split()
        key = " ".join(fields[:4])
        seen[key] = seen.get(key, 0) + 1
        white_to_move = fields[1] == "w"
        if not legal:
            if check:
                return (0 if white_to_move else 1), "mate", ply
            return 0.5, "stalemate", ply
        if seen[key] >= 3:
            return 0.5, "repetition", ply
        if int(fields[4]) >= 100:
            return 0.5, "fifty moves", ply
        if insufficient(fields[0]):
            return 0.5, "material", ply
        mover = white if white_to_move else black
        try:
            move = mover.best_move(opening, moves)
        except (TimeoutError, EOFError):
            return (0 if white_to_move else 1), f"{mover.label} no answer", ply
        if move not in legal:
            return (0 if white_to_move else 1), f"{mover.label} illegal move {move}", ply
        moves.append(move)
    return 0.5, "move limit", max_plies


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def summary(w, d, l):
    n = w + d + l
    if not n:
        return "no games"
    s = (w + d / 2) / n
    var = (w * (1 - s) ** 2 + d * (0.5 - s) ** 2 + l * s ** 2) / n
    margin = 1.96 * math.sqrt(var / n)
    lo, hi = elo(s - margin), elo(s + margin)
    return (f"{n} games +{w} ={d} -{l} score {100 * s:.1f}% "
            f"Elo {elo(s):+.0f} ({lo:+.0f} .. {hi:+.0f}, 95%)")


def sprt_llr(w, d, l, elo0, elo1):
    """Log-likelihood ratio of elo1 over elo0 under a normal approximation of the scores."""
    n = w + d + l
    if not n or not w + l:
        return 0.0
    s = (w + d / 2) / n
    var = (w * (1 - s) ** 2 + d * (0.5 - s) ** 2 + l * s ** 2) / n
    if var <= 0:
        # Only wins or only losses (a build that crashes at once): no spread to measure, so
        # take the largest a game's score can have, and the test still decides.
        var = 0.25
    s0 = 1 / (1 + 10 ** (-elo0 / 400))
    s1 = 1 / (1 + 10 ** (-elo1 / 400))
    return n * (s1 - s0) * (2 * s - s0 - s1) / (2 * var)


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--a", required=True, help="engine A (scores are A's)")
    p.add_argument("--b", required=True, help="engine B")
    p.add_argument("--openings", choices=["variant", "orthodox", "mixed"], default="variant")
    p.add_argument("--games", type=int, default=100, help="games (SPRT: at most)")
    p.add_argument("--ms", type=int, default=100, help="think time per move")
    p.add_argument("--concurrency", type=int, default=4)
    p.add_argument("--max-plies", type=int, default=400)
    p.add_argument("--sprt", nargs=2, type=float, metavar=("ELO0", "ELO1"))
    p.add_argument("--seed", type=int, default=1, help="opening order")
    p.add_argument("--log", help="file for one line per game")
    args = p.parse_args()

    if args.openings == "variant":
        openings = variant_openings()
    elif args.openings == "orthodox":
        openings = orthodox_openings()
    else:
        openings = [o for pair in zip(variant_openings(), orthodox_openings()) for o in pair]
    random.Random(args.seed).shuffle(openings)
    # Each opening twice in a row, A with White first.
    schedule = [(openings[(g // 2) % len(openings)], g % 2 == 0) for g in range(args.games)]

    lock = threading.Lock()
    counts = {"w": 0, "d": 0, "l": 0}
    state = {"next": 0, "done": 0, "stop": False, "verdict": None}
    reasons = {}
    thinking = {"a": [0.0, 0], "b": [0.0, 0]}
    log = open(args.log, "w") if args.log else None
    lower = math.log(0.05 / 0.95)
    upper = math.log(0.95 / 0.05)

    def worker():
        a, b, ref = Engine(args.a, args.ms), Engine(args.b, args.ms), Referee()
        a.start()
        b.start()
        try:
            while True:
                with lock:
                    if state["stop"] or state["next"] >= len(schedule):
                        return
                    index = state["next"]
                    state["next"] += 1
                opening, a_white = schedule[index]
                white, black = (a, b) if a_white else (b, a)
                result, reason, plies = play_game(white, black, ref, opening, args.max_plies)
                score = result if a_white else 1 - result
                if "no answer" in reason:  # a hung engine is restarted for the next game
                    for e in (a, b):
                        e.close()
                        e.start()
                with lock:
                    counts["w" if score == 1 else "l" if score == 0 else "d"] += 1
                    key = reason.split(" illegal")[0] if "illegal" in reason else reason
                    reasons[key] = reasons.get(key, 0) + 1
                    state["done"] += 1
                    if log:
                        log.write(f"{index} {'A-white' if a_white else 'A-black'} {score} "
                                  f"{reason} {plies} {opening['fen']}\n")
                        log.flush()
                    if state["done"] % 10 == 0:
                        print(f"  {state['done']}: {summary(counts['w'], counts['d'], counts['l'])}",
                              file=sys.stderr, flush=True)
                    if args.sprt:
                        llr = sprt_llr(counts["w"], counts["d"], counts["l"], *args.sprt)
                        if llr >= upper or llr <= lower:
                            state["verdict"] = "accepted (H1)" if llr >= upper else "rejected (H0)"
                            state["stop"] = True
        finally:
            with lock:
                for key, e in (("a", a), ("b", b)):
                    thinking[key][0] += e.think_seconds
                    thinking[key][1] += e.think_moves
            for e in (a, b):
                e.close()
            ref.close()

    print("  load at start: %.1f %.1f %.1f" % os.getloadavg(), file=sys.stderr, flush=True)
    start = time.monotonic()
    threads = [threading.Thread(target=worker) for _ in range(max(1, args.concurrency))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    w, d, l = counts["w"], counts["d"], counts["l"]
    print(f"{args.a} vs {args.b}, {args.openings} openings, {args.ms} ms/move: {summary(w, d, l)}")
    print("  endings: " + ", ".join(f"{k} {v}" for k, v in sorted(reasons.items())))
    ms = {k: 1000 * t / n if n else 0 for k, (t, n) in thinking.items()}
    print(f"  ms a move, go to bestmove: A {ms['a']:.1f}, B {ms['b']:.1f}")
    if args.sprt:
        llr = sprt_llr(w, d, l, *args.sprt)
        print(f"  SPRT elo0 {args.sprt[0]:g} elo1 {args.sprt[1]:g}: LLR {llr:.2f} "
              f"({lower:.2f} .. {upper:.2f}) {state['verdict'] or 'inconclusive'}")
    print(f"  {time.monotonic() - start:.0f} s, load at end %.1f %.1f %.1f" % os.getloadavg())


if __name__ == "__main__":
    main()
