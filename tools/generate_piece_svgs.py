#!/usr/bin/env python3
"""Writes the piece pictures of both piece themes into assets/images/pieces/.

Every piece is drawn once, as outlined parts on a 100 x 100 canvas standing on the
baseline y = 90; the themes only choose the paint. "Classic" fills flat, "Classic
Gradient" shades the same parts with gradients. The compound pieces reuse the knight's
head under the headgear of their partner piece, so they read as pairs at a glance.

Qt's SVG renderer (SVG Tiny 1.2) ignores rgba() and #RRGGBBAA colours, filters and
masks, so only #RRGGBB colours, opacities and gradients are used.

Usage: generate_piece_svgs.py [assets-dir]   (default: the repository's assets/)
"""

import pathlib
import re
import sys

STROKE = 3.0
BASELINE = 90.0


# ---------------------------------------------------------------------------
# Geometry helpers: paths are written with absolute commands only, so that the
# compound pieces can place the knight's head with a plain scale and shift (the
# stroke width stays the same because the coordinates move, not the canvas).


def transform_path(d, scale=1.0, dx=0.0, dy=0.0, cx=50.0, cy=BASELINE):
    """Scales path d about (cx, cy) and then shifts it."""
    tokens = re.findall(r"[MLCQZ]|-?\d+(?:\.\d+)?", d)
    out = []
    coords = []
    for tok in tokens:
        if tok.isalpha():
            out.append(tok)
            continue
        coords.append(float(tok))
        if len(coords) == 2:
            x = cx + (coords[0] - cx) * scale + dx
            y = cy + (coords[1] - cy) * scale + dy
            out.append(f"{x:.2f},{y:.2f}")
            coords = []
    return " ".join(out)


class Part:
    """One drawn element. kind: 'body' (filled, outlined), 'line' (stroke only, in the
    detail colour), 'dot' (filled with the detail colour, no outline)."""

    def __init__(self, kind, d=None, circle=None):
        self.kind = kind
        self.d = d
        self.circle = circle

    def moved(self, scale, dx, dy):
        if self.circle:
            x, y, r = self.circle
            nx = 50 + (x - 50) * scale + dx
            ny = BASELINE + (y - BASELINE) * scale + dy
            return Part(self.kind, circle=(nx, ny, r * scale))
        return Part(self.kind, d=transform_path(self.d, scale, dx, dy))


def body(d):
    return Part("body", d=d)


def ball(x, y, r):
    return Part("body", circle=(x, y, r))


def line(d):
    return Part("line", d=d)


def dot(x, y, r):
    return Part("dot", circle=(x, y, r))


def rounded_band(x0, x1, y0, y1, bulge=1.5):
    """A collar: a band whose top and bottom edges curve slightly, like a turned ring."""
    return (f"M{x0},{y1} Q{(x0 + x1) / 2},{y1 + bulge} {x1},{y1} "
            f"Q{x1 + 1.5},{(y0 + y1) / 2} {x1},{y0} "
            f"Q{(x0 + x1) / 2},{y0 + bulge} {x0},{y0} "
            f"Q{x0 - 1.5},{(y0 + y1) / 2} {x0},{y1} Z")


def plinth(half_width):
    """The common foot: every piece stands on one, bottom edge on the baseline."""
    x0, x1 = 50 - half_width, 50 + half_width
    b = BASELINE
    return body(f"M{x0 + 3},{b} L{x1 - 3},{b} Q{x1},{b} {x1},{b - 3} "
                f"Q{x1},{b - 8} {x1 - 4},{b - 8} L{x0 + 4},{b - 8} "
                f"Q{x0},{b - 8} {x0},{b - 3} Q{x0},{b} {x0 + 3},{b} Z")


def flared_foot(top_half, bottom_half, y_top, y_bottom):
    """The skirt between a piece's collar and its plinth."""
    x0t, x1t = 50 - top_half, 50 + top_half
    x0b, x1b = 50 - bottom_half, 50 + bottom_half
    ym = (y_top + y_bottom) / 2
    return body(f"M{x0t},{y_top} L{x1t},{y_top} "
                f"C{x1t},{ym} {x1b - 2},{y_bottom - 3} {x1b},{y_bottom} "
                f"L{x0b},{y_bottom} C{x0b + 2},{y_bottom - 3} {x0t},{ym} {x0t},{y_top} Z")


WIDE = 30  # plinth half width of the officers
FOOT_TOP = BASELINE - 8  # where the plinth starts


# ---------------------------------------------------------------------------
# The pieces.


def pawn():
    return [
        plinth(24),
        body("M41,55 C41,66 34,74 29,82 L71,82 C66,74 59,66 59,55 Z"),
        body(rounded_band(37, 63, 50, 57)),
        ball(50, 38, 12.5),
    ]


def rook():
    t = 20
    return [
        plinth(WIDE),
        flared_foot(19, 26, 74, FOOT_TOP),
        body(f"M31,75 L34,{t + 20} L66,{t + 20} L69,75 Z"),
        body(f"M27,{t + 20} L27,{t} L36,{t} L36,{t + 7} L45.5,{t + 7} L45.5,{t} "
             f"L54.5,{t} L54.5,{t + 7} L64,{t + 7} L64,{t} L73,{t} L73,{t + 20} Z"),
        line(f"M27,{t + 14} L73,{t + 14}"),
    ]


def knight_head():
    """The horse's head and neck, facing left."""
    return [
        body("M30,82 C30,72 36,65 45,59 C41,60 35,61 30,62 C25,63 21,61 20,57 "
             "C19,53 20,50 23,48 L35,33 C37,30 39,28 42,27 L43,17 L50,24 "
             # the mane falls in tufts down the back of the neck
             "C56,22 62,23 66,27 C69,27 71,30 70,33 C73,34 75,38 73,41 "
             "C76,43 77,47 75,51 C77,54 78,58 76,62 C76,69 74,76 73,82 Z"),
        line("M50,25 C60,27 68,38 69,54 C70,64 69,72 68,80"),
        line("M21,57.5 L27,57"),
        dot(38, 38, 2.6),
        dot(24.5, 53, 1.6),
    ]


def knight():
    return [plinth(WIDE)] + [p.moved(1.08, 0, 0) for p in knight_head()]


def mitre(cx, top, width, height):
    """The bishop's mitre with its ball and slit; top is the top of the ball."""
    hw = width / 2
    r = max(3.0, width * 0.14)
    y0 = top + 2 * r - 1
    y1 = y0 + height
    return [
        ball(cx, top + r, r),
        body(f"M{cx},{y0} C{cx - hw * 0.8},{y0 + height * 0.2} {cx - hw * 1.1},{y0 + height * 0.6} "
             f"{cx - hw * 0.75},{y1} L{cx + hw * 0.75},{y1} "
             f"C{cx + hw * 1.1},{y0 + height * 0.6} {cx + hw * 0.8},{y0 + height * 0.2} {cx},{y0} Z"),
        line(f"M{cx + hw * 0.38},{y0 + height * 0.3} L{cx - hw * 0.22},{y0 + height * 0.58}"),
    ]


def bishop():
    return [
        plinth(WIDE),
        flared_foot(12, 24, 72, FOOT_TOP),
        body(rounded_band(35, 65, 65, 73)),
    ] + mitre(50, 12, 32, 46)


def crown(y_band, tips, ball_r):
    """A crown whose spikes end in balls; tips are (x, y) of each spike end."""
    left, right = tips[0][0] + 4, tips[-1][0] - 4
    d = f"M{left + 2},{y_band} L{tips[0][0]},{tips[0][1]} "
    for (xa, ya), (xb, yb) in zip(tips, tips[1:]):
        valley_x = (xa + xb) / 2
        valley_y = y_band - (y_band - max(ya, yb)) * 0.45
        d += f"L{valley_x},{valley_y} L{xb},{yb} "
    d += f"L{right - 2},{y_band} Z"
    return [body(d)] + [ball(x, y - ball_r + 0.5, ball_r) for x, y in tips]


def queen():
    tips = [(18, 29), (33, 21), (50, 17), (67, 21), (82, 29)]
    return [
        plinth(WIDE),
        flared_foot(22, 27, 70, FOOT_TOP),
    ] + crown(64, tips, 4.2) + [
        body(rounded_band(26, 74, 62, 70)),
    ]


def king():
    return [
        plinth(WIDE),
        flared_foot(22, 27, 70, FOOT_TOP),
        body("M50,47 C44,40 43,32 50,27 C57,32 56,40 50,47 Z"),
        body("M27,64 C18,54 18,39 30,37 C40,36 46,41 50,48 C54,41 60,36 70,37 "
             "C82,39 82,54 73,64 Z"),
        body("M47.5,28 L47.5,21 L42.5,21 L42.5,16 L47.5,16 L47.5,10 L52.5,10 L52.5,16 "
             "L57.5,16 L57.5,21 L52.5,21 L52.5,28 Z"),
        body(rounded_band(26, 74, 62, 70)),
        line("M50,48 L50,61"),
    ]


# The compound pieces: the knight's head, a little smaller, wearing the headgear of the
# partner piece: the bishop's mitre, the rook's battlements, the queen's crown.

HEAD_SCALE = 0.9


def placed_head():
    return [p.moved(HEAD_SCALE, 3, 0) for p in knight_head()]


def archbishop():
    return [plinth(WIDE)] + placed_head() + mitre(57, 3, 28, 29)


def chancellor():
    t = 11
    return [plinth(WIDE)] + placed_head() + [
        body(f"M40,{t + 19} L40,{t} L47,{t} L47,{t + 6} L53.5,{t + 6} L53.5,{t} "
             f"L60.5,{t} L60.5,{t + 6} L67,{t + 6} L67,{t} L74,{t} L74,{t + 19} Z"),
        line(f"M40,{t + 13} L74,{t + 13}"),
    ]


def amazon():
    tips = [(37, 18), (46, 12), (57, 9), (68, 12), (77, 18)]
    return [plinth(WIDE)] + placed_head() + crown(30, tips, 3.2)


PIECES = {
    "pawn": pawn,
    "rook": rook,
    "knight": knight,
    "bishop": bishop,
    "king": king,
    "queen": queen,
    "archbishop": archbishop,
    "chancellor": chancellor,
    "amazon": amazon,
}


# ---------------------------------------------------------------------------
# Paint.

PALETTES = {
    "white": {
        "outline": "#231C17",
        "flat": "#F6F1E7",
        "detail": "#231C17",
        "stops": [(0.0, "#E4DACA"), (0.3, "#FFFFFF"), (0.68, "#E9E0D1"), (1.0, "#B3A288")],
    },
    "black": {
        "outline": "#0F0C0A",
        "flat": "#36302C",
        "detail": "#E6DED0",
        "stops": [(0.0, "#3F3934"), (0.3, "#716861"), (0.68, "#342E2A"), (1.0, "#141110")],
    },
}


def svg_for(parts, side, shaded):
    pal = PALETTES[side]
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
           'width="100" height="100" viewBox="0 0 100 100">']
    if shaded:
        fill = "url(#body)"
        out.append("<defs>")
        # Per part, lit from the left like a turned piece.
        out.append('<linearGradient id="body" gradientUnits="objectBoundingBox" '
                   'x1="0" y1="0.2" x2="1" y2="0.5">')
        for offset, colour in pal["stops"]:
            out.append(f'<stop offset="{offset}" stop-color="{colour}"/>')
        out.append("</linearGradient>")
        out.append("</defs>")
    else:
        fill = pal["flat"]
    out.append(f'<g stroke="{pal["outline"]}" stroke-width="{STROKE}" '
               'stroke-linejoin="round" stroke-linecap="round">')
    for part in parts:
        if part.kind == "body":
            if part.circle:
                x, y, r = part.circle
                out.append(f'<circle cx="{x:.2f}" cy="{y:.2f}" r="{r:.2f}" fill="{fill}"/>')
            else:
                out.append(f'<path d="{part.d}" fill="{fill}"/>')
        elif part.kind == "line":
            out.append(f'<path d="{part.d}" fill="none" stroke="{pal["detail"]}"/>')
        elif part.kind == "dot":
            x, y, r = part.circle
            out.append(f'<circle cx="{x:.2f}" cy="{y:.2f}" r="{r:.2f}" '
                       f'fill="{pal["detail"]}" stroke="none"/>')
    out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "assets"
    for theme, shaded in (("classic", False), ("classic_gradient", True)):
        folder = root / "images" / "pieces" / theme
        folder.mkdir(parents=True, exist_ok=True)
        for name, draw in PIECES.items():
            for side in ("white", "black"):
                (folder / f"{name}_{side}.svg").write_text(svg_for(draw(), side, shaded))


if __name__ == "__main__":
    main()
