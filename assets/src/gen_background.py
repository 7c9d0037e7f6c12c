#!/usr/bin/env python3
"""Writes background.svg (890 x 548): a figure meditating cross-legged at the
centre, wrapped in radiating purple, pink and golden light, above a glowing
grid floor.

Only the top-left 568 x 412 px is shown in the window, so the rays, rings and
the left half of the figure are made to reach into that part.

Edit this script and run render.sh; background.svg is regenerated.
"""
import math
import os
import random

W, H = 890, 548
CX, CY = 445.0, 274.0        # centre of the figure (= centre of the picture)
LX, LY = 445.0, 196.0        # where the light comes from: behind the head and heart
HORIZON = 352.0              # where the floor meets the sky

PURPLE = "#a052ff"
PINK = "#ff5ccf"
GOLD = "#ffc84a"

rng = random.Random(432)


def f(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def polar(cx, cy, r, a):
    return cx + r * math.cos(a), cy + r * math.sin(a)


def defs(o):
    o('<defs>')
    # sky: warm glow in the middle, deep violet at the edges
    o(f'  <radialGradient id="sky" gradientUnits="userSpaceOnUse" cx="{f(LX)}" cy="{f(LY)}" r="620">'
      '<stop offset="0" stop-color="#5a1f7a"/><stop offset="0.35" stop-color="#33104f"/>'
      '<stop offset="0.7" stop-color="#1a0733"/><stop offset="1" stop-color="#0c0320"/></radialGradient>')
    # each ray colour fades out with distance from the light
    for name, col in (("rPurple", PURPLE), ("rPink", PINK), ("rGold", GOLD)):
        o(f'  <radialGradient id="{name}" gradientUnits="userSpaceOnUse" cx="{f(LX)}" cy="{f(LY)}" r="720">'
          f'<stop offset="0" stop-color="{col}" stop-opacity="0.75"/>'
          f'<stop offset="0.25" stop-color="{col}" stop-opacity="0.42"/>'
          f'<stop offset="0.6" stop-color="{col}" stop-opacity="0.2"/>'
          f'<stop offset="1" stop-color="{col}" stop-opacity="0.06"/></radialGradient>')
    # aura right behind the figure
    o(f'  <radialGradient id="aura" gradientUnits="userSpaceOnUse" cx="{f(LX)}" cy="{f(LY)}" r="230">'
      '<stop offset="0" stop-color="#fff6d8" stop-opacity="1"/>'
      '<stop offset="0.18" stop-color="#ffd77a" stop-opacity="0.9"/>'
      '<stop offset="0.45" stop-color="#ff7ad0" stop-opacity="0.5"/>'
      '<stop offset="0.75" stop-color="#9d4dff" stop-opacity="0.18"/>'
      '<stop offset="1" stop-color="#9d4dff" stop-opacity="0"/></radialGradient>')
    o('  <linearGradient id="floor" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#2a0c45"/><stop offset="0.3" stop-color="#15062a"/>'
      '<stop offset="1" stop-color="#07020f"/></linearGradient>')
    # grid lines are brightest near the horizon and under the figure
    o(f'  <radialGradient id="gridFade" gradientUnits="userSpaceOnUse" cx="{f(CX)}" cy="{f(HORIZON+30)}" r="560">'
      '<stop offset="0" stop-color="#ffffff"/><stop offset="0.55" stop-color="#bbbbbb"/>'
      '<stop offset="1" stop-color="#444444"/></radialGradient>')
    o(f'  <mask id="gridMask" maskUnits="userSpaceOnUse" x="0" y="0" width="{W}" height="{H}">'
      f'<rect x="0" y="{f(HORIZON)}" width="{W}" height="{f(H-HORIZON)}" fill="url(#gridFade)"/></mask>')
    # distance fog: the grid dims towards the horizon so the far rows do not merge
    o(f'  <linearGradient id="fogFade" gradientUnits="userSpaceOnUse" x1="0" y1="{f(HORIZON)}" x2="0" y2="{f(HORIZON+70)}">'
      '<stop offset="0" stop-color="#ffffff" stop-opacity="0.12"/>'
      '<stop offset="1" stop-color="#ffffff" stop-opacity="1"/></linearGradient>')
    o(f'  <mask id="fogMask" maskUnits="userSpaceOnUse" x="0" y="0" width="{W}" height="{H}">'
      f'<rect x="0" y="{f(HORIZON)}" width="{W}" height="{f(H-HORIZON)}" fill="url(#fogFade)"/></mask>')
    o(f'  <linearGradient id="horizonGlow" x1="0" y1="0" x2="1" y2="0">'
      '<stop offset="0" stop-color="#ff5ccf" stop-opacity="0.25"/>'
      '<stop offset="0.5" stop-color="#ffd27a" stop-opacity="1"/>'
      '<stop offset="1" stop-color="#ff5ccf" stop-opacity="0.25"/></linearGradient>')
    o(f'  <radialGradient id="pool" gradientUnits="userSpaceOnUse" cx="{f(CX)}" cy="{f(CY+118)}" r="200" '
      f'gradientTransform="translate({f(CX)} {f(CY+118)}) scale(1 0.16) translate({f(-CX)} {f(-(CY+118))})">'
      '<stop offset="0" stop-color="#ffe6a0" stop-opacity="0.95"/>'
      '<stop offset="0.4" stop-color="#ff7ad0" stop-opacity="0.5"/>'
      '<stop offset="1" stop-color="#a052ff" stop-opacity="0"/></radialGradient>')
    o('  <linearGradient id="body" gradientUnits="userSpaceOnUse" x1="0" y1="-125" x2="0" y2="118">'
      '<stop offset="0" stop-color="#2a0d3e"/><stop offset="0.6" stop-color="#1d0830"/>'
      '<stop offset="1" stop-color="#120520"/></linearGradient>')
    o('  <filter id="blur2" x="-0.2" y="-0.2" width="1.4" height="1.4"><feGaussianBlur stdDeviation="2"/></filter>')
    o('  <filter id="blur4" x="-0.2" y="-0.2" width="1.4" height="1.4"><feGaussianBlur stdDeviation="4"/></filter>')
    o('  <filter id="blur10" x="-0.5" y="-0.5" width="2" height="2"><feGaussianBlur stdDeviation="10"/></filter>')
    # golden rim light round the figure's silhouette
    o('  <filter id="rim" x="-0.3" y="-0.3" width="1.6" height="1.6" color-interpolation-filters="sRGB">'
      '<feMorphology in="SourceAlpha" operator="dilate" radius="1.2" result="fat"/>'
      '<feGaussianBlur in="fat" stdDeviation="1.2" result="edge"/>'
      '<feFlood flood-color="#ffe9a8" result="c1"/><feComposite in="c1" in2="edge" operator="in" result="line"/>'
      '<feGaussianBlur in="SourceAlpha" stdDeviation="9" result="wide"/>'
      '<feFlood flood-color="#ffb347" flood-opacity="0.95" result="c2"/><feComposite in="c2" in2="wide" operator="in" result="halo"/>'
      '<feMerge><feMergeNode in="halo"/><feMergeNode in="line"/><feMergeNode in="SourceGraphic"/></feMerge></filter>')
    o('</defs>')


def sky(o):
    o(f'<rect x="0" y="0" width="{W}" height="{H}" fill="url(#sky)"/>')


def rays(o):
    """Wedges of coloured light fanning out from behind the figure."""
    o('<g id="rays">')
    n = 36
    cols = ["rPurple", "rPink", "rGold", "rPink"]
    for i in range(n):
        a = 2 * math.pi * i / n + rng.uniform(-0.03, 0.03)
        half = rng.uniform(0.018, 0.05)
        r = 1000
        x1, y1 = polar(LX, LY, r, a - half)
        x2, y2 = polar(LX, LY, r, a + half)
        col = cols[i % len(cols)]
        o(f'<path d="M {f(LX)} {f(LY)} L {f(x1)} {f(y1)} L {f(x2)} {f(y2)} Z" fill="url(#{col})"/>')
    # fine bright streaks between the wedges
    for i in range(72):
        a = 2 * math.pi * (i + 0.5) / 72
        x, y = polar(LX, LY, 1000, a)
        col = (PINK, GOLD, PURPLE)[i % 3]
        o(f'<line x1="{f(LX)}" y1="{f(LY)}" x2="{f(x)}" y2="{f(y)}" stroke="{col}" '
          f'stroke-opacity="0.22" stroke-width="1"/>')
    o('</g>')


def mandala(o):
    """Rings, petals and a star of thin glowing lines round the light."""
    g = []
    a_ = g.append
    for r, col, w, op in ((62, GOLD, 2.2, 0.9), (84, PINK, 1.2, 0.7), (150, GOLD, 1.4, 0.55),
                          (205, PINK, 1.6, 0.5), (262, PURPLE, 2.0, 0.55), (330, GOLD, 1.2, 0.35),
                          (420, PINK, 1.4, 0.3), (520, PURPLE, 1.6, 0.3)):
        a_(f'<circle cx="{f(LX)}" cy="{f(LY)}" r="{r}" fill="none" stroke="{col}" '
           f'stroke-opacity="{op}" stroke-width="{w}"/>')
    # dotted rings
    for r, n, col, rad in ((112, 48, GOLD, 1.6), (236, 72, PINK, 1.8), (372, 96, GOLD, 2.0), (470, 120, PINK, 1.8)):
        for i in range(n):
            x, y = polar(LX, LY, r, 2 * math.pi * i / n)
            a_(f'<circle cx="{f(x)}" cy="{f(y)}" r="{rad}" fill="{col}" fill-opacity="0.7"/>')
    # lotus petals
    for ring, n, rin, rout, col in ((0, 16, 86, 148, GOLD), (1, 24, 152, 204, PINK), (2, 32, 264, 328, PURPLE)):
        for i in range(n):
            a = 2 * math.pi * (i + 0.5 * ring) / n
            wdt = math.pi / n * 0.95
            x0, y0 = polar(LX, LY, rin, a)
            x1, y1 = polar(LX, LY, rout, a)
            c1x, c1y = polar(LX, LY, (rin + rout) / 2, a - wdt)
            c2x, c2y = polar(LX, LY, (rin + rout) / 2, a + wdt)
            a_(f'<path d="M {f(x0)} {f(y0)} Q {f(c1x)} {f(c1y)} {f(x1)} {f(y1)} Q {f(c2x)} {f(c2y)} {f(x0)} {f(y0)} Z" '
               f'fill="{col}" fill-opacity="0.06" stroke="{col}" stroke-opacity="0.55" stroke-width="1.1"/>')
    # twelve-pointed star made of two overlapping hexagrams
    for k, r, col in ((12, 262, GOLD), (8, 420, PINK)):
        pts = [polar(LX, LY, r, 2 * math.pi * i / k - math.pi / 2) for i in range(k)]
        step = k // 3 if k == 12 else 3
        for i in range(k):
            xa, ya = pts[i]
            xb, yb = pts[(i + step) % k]
            a_(f'<line x1="{f(xa)}" y1="{f(ya)}" x2="{f(xb)}" y2="{f(yb)}" stroke="{col}" '
               f'stroke-opacity="0.35" stroke-width="1.1"/>')
    body = "\n".join(g)
    # a blurred copy underneath gives the lines their glow
    o(f'<g opacity="0.9" filter="url(#blur4)">{body}</g>')
    o(f'<g>{body}</g>')


def sparkles(o):
    o('<g id="sparkles">')
    for _ in range(170):
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(40, 620) ** 1.0
        x, y = polar(LX, LY, r, a)
        if not (0 <= x <= W and 0 <= y <= HORIZON):
            continue
        s = rng.choice((0.8, 1.0, 1.3, 1.7, 2.4))
        col = rng.choice(("#ffffff", "#ffe7a6", "#ffc2ef", "#d9b8ff"))
        o(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(s * 2.2)}" fill="{col}" fill-opacity="0.35" filter="url(#blur2)"/>')
        o(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(s * 0.7)}" fill="{col}"/>')
    # a few four-pointed twinkles
    for _ in range(14):
        x = rng.uniform(20, W - 20)
        y = rng.uniform(12, HORIZON - 30)
        s = rng.uniform(5, 11)
        o(f'<path d="M {f(x)} {f(y-s)} Q {f(x)} {f(y)} {f(x+s)} {f(y)} Q {f(x)} {f(y)} {f(x)} {f(y+s)} '
          f'Q {f(x)} {f(y)} {f(x-s)} {f(y)} Q {f(x)} {f(y)} {f(x)} {f(y-s)} Z" fill="#fff3cf" fill-opacity="0.85"/>')
    o('</g>')


def floor(o):
    o(f'<rect x="0" y="{f(HORIZON)}" width="{W}" height="{f(H-HORIZON)}" fill="url(#floor)"/>')
    lines = []
    # rows: true perspective, y = horizon + F / depth
    F = 420.0
    z = 2.1
    while True:
        y = HORIZON + F / z
        if y < HORIZON + 5:
            break
        lines.append(f'<line x1="0" y1="{f(y)}" x2="{W}" y2="{f(y)}"/>')
        z *= 1.2
    # columns converge on the point under the light
    for i in range(-160, 161):
        xb = CX + i * 102
        lines.append(f'<line x1="{f(CX)}" y1="{f(HORIZON)}" x2="{f(xb)}" y2="{f(H + 392)}"/>')
    grid = "\n".join(lines)
    o(f'<g mask="url(#fogMask)"><g mask="url(#gridMask)">')
    o(f'<g stroke="{PINK}" stroke-width="4" stroke-opacity="0.45" filter="url(#blur4)">{grid}</g>')
    o(f'<g stroke="#ff9be6" stroke-width="1.2" stroke-opacity="0.85">{grid}</g>')
    o('</g></g>')
    # haze where the floor meets the sky, and the glowing horizon line
    o(f'<rect x="0" y="{f(HORIZON-14)}" width="{W}" height="28" fill="url(#horizonGlow)" opacity="0.45" filter="url(#blur10)"/>')
    o(f'<rect x="0" y="{f(HORIZON-1)}" width="{W}" height="2" fill="url(#horizonGlow)"/>')
    # pool of light on the floor under the figure
    o(f'<ellipse cx="{f(CX)}" cy="{f(CY+118)}" rx="200" ry="32" fill="url(#pool)"/>')


def figure(o):
    """The meditating figure, as one silhouette with a golden rim light.

    Drawn in a frame centred on the figure: head at the top (y = -115),
    crossed legs at the bottom (y = +116), knees at x = +-130.
    """
    fill = 'fill="url(#body)"'
    arm = 'fill="none" stroke="url(#body)" stroke-linecap="round" stroke-linejoin="round"'
    parts = [
        # head and a small top-knot
        f'<ellipse cx="0" cy="-91" rx="19" ry="23" {fill}/>',
        f'<ellipse cx="0" cy="-116" rx="8" ry="6.5" {fill}/>',
        # neck, shoulders, chest, waist, hips
        f'<path {fill} d="M -7 -73 L 7 -73 L 8 -64 C 20 -62 38 -60 47 -52 C 55 -45 54 -32 49 -20 '
        'L 42 0 C 40 14 44 30 48 48 L -48 48 C -44 30 -40 14 -42 0 L -49 -20 '
        'C -54 -32 -55 -45 -47 -52 C -38 -60 -20 -62 -8 -64 Z"/>',
        # arms, hands resting on the knees
        f'<path {arm} stroke-width="17" d="M -42 -49 C -60 -37 -67 -18 -69 0 C -72 18 -84 40 -100 58"/>',
        f'<path {arm} stroke-width="17" d="M 42 -49 C 60 -37 67 -18 69 0 C 72 18 84 40 100 58"/>',
        f'<ellipse cx="-104" cy="64" rx="13" ry="8" transform="rotate(-35 -104 64)" {fill}/>',
        f'<ellipse cx="104" cy="64" rx="13" ry="8" transform="rotate(35 104 64)" {fill}/>',
        # crossed legs
        f'<path {fill} d="M -47 38 C -82 44 -120 62 -131 86 C -137 101 -126 114 -102 116 '
        'L 102 116 C 126 114 137 101 131 86 C 120 62 82 44 47 38 Z"/>',
    ]
    o(f'<g transform="translate({f(CX)} {f(CY)})">')
    o(f'<g filter="url(#rim)">' + "".join(parts) + '</g>')
    # faint inner lines so the crossed shins and the feet read
    o('<path d="M -112 104 C -70 84 -20 80 26 96" fill="none" stroke="#ffd98a" stroke-opacity="0.35" stroke-width="1.6"/>')
    o('<path d="M 112 102 C 70 86 24 86 -14 104" fill="none" stroke="#ffd98a" stroke-opacity="0.3" stroke-width="1.6"/>')
    # glowing heart point
    o('<circle cx="0" cy="-28" r="10" fill="#ffd27a" opacity="0.55" filter="url(#blur4)"/>')
    o('<circle cx="0" cy="-28" r="2.6" fill="#fff3cf"/>')
    o('</g>')


def main():
    out = []
    o = out.append
    o('<?xml version="1.0" encoding="UTF-8"?>')
    o('<!-- Generated by gen_background.py (run by render.sh); edit that script, not this file. -->')
    o(f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">')
    defs(o)
    sky(o)
    rays(o)
    mandala(o)
    o(f'<circle cx="{f(LX)}" cy="{f(LY)}" r="230" fill="url(#aura)"/>')
    sparkles(o)
    floor(o)
    figure(o)
    o('</svg>')
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "background.svg"), "w", encoding="utf-8") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
