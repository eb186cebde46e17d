#!/usr/bin/env python3
"""Draws time against document size as an SVG line chart: the index build beside `wc -l`, and the
text search beside `grep -c -i -F`.

  bench/chart.py bench/scaling.tsv > docs/bench-scaling.svg

The input is tab-separated with a header line naming the columns size_mb, build_ms, wc_ms,
search_ms and grep_ms; lines that start with # are comments.
"""

import sys
from xml.sax.saxutils import escape

PANELS = [("Index build", [("build_ms", "velmorax index build", "#1f5fbf"),
                           ("wc_ms", "wc -l", "#999999")]),
          ("Search for a word that occurs nowhere", [("search_ms", "velmorax search", "#1f5fbf"),
                                                     ("grep_ms", "grep -c -i -F", "#999999")])]
PANEL_W, PANEL_H = 340, 240
LEFT, RIGHT, TOP, BOTTOM = 56, 16, 34, 44


def read(path):
    with open(path) as table:
        lines = [line.rstrip("\n").split("\t") for line in table
                 if line.strip() and not line.startswith("#")]
    header = lines[0]
    rows = [dict(zip(header, map(float, fields))) for fields in lines[1:]]
    return sorted(rows, key=lambda row: row["size_mb"])


def nice_step(top):
    """A step of 1, 2 or 5 times a power of ten that divides 0..top into at most 5 parts."""
    step = 1e-3
    while True:
        for factor in (1, 2, 5):
            if top / (step * factor) <= 5:
                return step * factor
        step *= 10


def number(value):
    return f"{value:g}"


def panel(x0, title, series, rows):
    sizes = [row["size_mb"] for row in rows]
    x_step = nice_step(max(sizes))
    y_step = nice_step(max(row[key] for row in rows for key, _, _ in series))
    x_top = x_step * -(-max(sizes) // x_step)
    y_top = y_step * -(-max(row[key] for row in rows for key, _, _ in series) // y_step)
    plot_w, plot_h = PANEL_W - LEFT - RIGHT, PANEL_H - TOP - BOTTOM

    def at(size, ms):
        return x0 + LEFT + size / x_top * plot_w, TOP + plot_h - ms / y_top * plot_h

    out = [f'<text x="{x0 + LEFT + plot_w / 2:g}" y="18" text-anchor="middle" '
           f'font-weight="bold">{escape(title)}</text>']
    tick = 0.0
    while tick <= y_top + 1e-9:
        _, y = at(0, tick)
        out.append(f'<line x1="{x0 + LEFT}" y1="{y:g}" x2="{x0 + LEFT + plot_w}" y2="{y:g}" '
                   'stroke="#e4e4e4"/>')
        out.append(f'<text x="{x0 + LEFT - 6}" y="{y + 4:g}" text-anchor="end">'
                   f"{number(tick)}</text>")
        tick += y_step
    tick = 0.0
    while tick <= x_top + 1e-9:
        x, y = at(tick, 0)
        out.append(f'<text x="{x:g}" y="{y + 16:g}" text-anchor="middle">{number(tick)}</text>')
        tick += x_step
    out.append(f'<path d="M{x0 + LEFT} {TOP}V{TOP + plot_h}H{x0 + LEFT + plot_w}" '
               'stroke="#444444" fill="none"/>')
    out.append(f'<text x="{x0 + LEFT + plot_w / 2:g}" y="{TOP + plot_h + 32}" '
               'text-anchor="middle">document size (MB)</text>')
    out.append(f'<text transform="translate({x0 + 14} {TOP + plot_h / 2:g}) rotate(-90)" '
               'text-anchor="middle">time (ms)</text>')
    for i, (key, label, stroke) in enumerate(series):
        points = [at(row["size_mb"], row[key]) for row in rows]
        out.append(f'<polyline points="{" ".join(f"{x:.1f},{y:.1f}" for x, y in points)}" '
                   f'stroke="{stroke}" stroke-width="2" fill="none"/>')
        out += [f'<circle cx="{x:.1f}" cy="{y:.1f}" r="3" fill="{stroke}"/>' for x, y in points]
        lx = x0 + LEFT + 12  # the legend in the corner the rising lines leave empty
        ly = TOP + 14 + i * 16
        out.append(f'<line x1="{lx:g}" y1="{ly - 4}" x2="{lx + 18:g}" y2="{ly - 4}" '
                   f'stroke="{stroke}" stroke-width="2"/>')
        out.append(f'<text x="{lx + 24:g}" y="{ly}">{escape(label)}</text>')
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rows = read(sys.argv[1])
    width = PANEL_W * len(PANELS)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{PANEL_H}" '
           f'viewBox="0 0 {width} {PANEL_H}" role="img" '
           'font-family="DejaVu Sans, Helvetica, Arial, sans-serif" font-size="12">',
           "<title>Time against document size, beside wc -l and grep</title>",
           f'<rect width="{width}" height="{PANEL_H}" fill="#ffffff"/>']
    for i, (title, series) in enumerate(PANELS):
        out += panel(i * PANEL_W, title, series, rows)
    out.append("</svg>")
    print("\n".join(out))


if __name__ == "__main__":
    main()
