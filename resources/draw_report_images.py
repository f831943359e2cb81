#!/usr/bin/env python3
"""Redraws the pictures of the printed report:
    report/header.png     1200 x 611, 8-bit RGBA: the maker's banner at the top right of the page
    report/lowbeam.xpm      95 x 81: the dipped-beam symbol (rays slanting down on the left)
    report/highbeam.xpm    231 x 154: the main-beam symbol (horizontal rays on the left)
The committed files are what the build uses; run this only to change the artwork:
    python3 resources/draw_report_images.py
Standard library only; shapes come from draw_images.Canvas.
"""
import math
import os

import draw_images
from draw_images import Canvas, HERE, WHITE

REPORT_BLUE = (74, 126, 187)
NAVY = (24, 52, 96)


def lamp_symbol(c, x0, y0, w, h, slant, stroke, lens):
    """A headlamp outline (a half disc whose flat face looks left) with five rays on its left.

    (x0, y0, w, h) is the symbol's box; slant is how far each ray drops over its length."""
    body_w = w * 0.46
    flat_x = x0 + w - body_w            # the flat face of the lamp
    mid = y0 + h / 2.0
    ry = h / 2.0 - stroke
    rx = body_w - stroke

    def outer(x, y):
        return x >= flat_x and ((x - flat_x) / rx) ** 2 + ((y - mid) / ry) ** 2 <= 1

    def inner(x, y):
        return (x >= flat_x + stroke and
                ((x - flat_x) / (rx - stroke)) ** 2 + ((y - mid) / (ry - stroke)) ** 2 <= 1)

    box = (flat_x - 1, y0, x0 + w, y0 + h)
    c.shape(outer, (0, 0, 0), box)
    c.shape(inner, lens, box)
    # rays: five strokes from the lamp's face towards the left
    gap = stroke * 0.9
    ray_x1 = flat_x - gap
    ray_x0 = x0 + stroke / 2.0
    for k in range(5):
        y = mid + (k - 2) * (2 * ry / 4.6)
        c.line(ray_x0, y + slant, ray_x1, y, stroke, (0, 0, 0), round_caps=True)




def save_xpm(c, name, var):
    """Writes the canvas as an XPM in three colours: white, grey and black, no transparency."""
    palette = {" ": "#FFFFFF", ".": "#8C8C8C", "X": "#000000"}
    rows = []
    for row in c.px:
        line = []
        for r, g, b, a in row:
            # composite on white, then the nearest of the three colours
            lum = (0.299 * r + 0.587 * g + 0.114 * b) * a + 255 * (1 - a)
            line.append("X" if lum < 70 else "." if lum < 200 else " ")
        rows.append("".join(line))
    out = ["/* XPM */", "static const char* const %s[] = {" % var,
           '"%d %d %d 1",' % (c.w, c.h, len(palette))]
    out += ['"%s c %s",' % (k, v) for k, v in palette.items()]
    out += ['"%s"%s' % (r, "," if i < len(rows) - 1 else "") for i, r in enumerate(rows)]
    out.append("};")
    path = os.path.join(HERE, name)
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    print("wrote", path)


def beam_picture(w, h, slant, name, var):
    c = Canvas(w, h)
    c.rect(0, 0, w, h, WHITE)
    stroke = max(3.0, h / 16.0)
    lamp_symbol(c, 2, 3, w - 4, h - 6, slant * h, stroke, (140, 140, 140))
    save_xpm(c, name, var)


def header():
    """The maker's banner: a blue band with a white headlamp symbol and its light falling on
    a grey road, no text (the maker's name is printed beside it)."""
    w, h = 1200, 611
    c = Canvas(w, h)
    # background: a vertical gradient from the report blue to navy, filled row by row
    for y in range(h):
        t = y / (h - 1)
        colour = tuple(REPORT_BLUE[i] + (NAVY[i] - REPORT_BLUE[i]) * t for i in range(3))
        row = c.px[y]
        for x in range(w):
            row[x] = (colour[0], colour[1], colour[2], 1.0)
    # a road band at the bottom
    for y in range(470, h):
        row = c.px[y]
        for x in range(w):
            row[x] = (70.0, 74.0, 82.0, 1.0)
    for x0 in range(40, w, 180):
        for y in range(530, 546):
            for x in range(x0, min(w, x0 + 100)):
                c.px[y][x] = (235.0, 235.0, 235.0, 1.0)
    # the light cone and the lamp
    draw_images.SS = 2
    c.polygon([(780, 215), (780, 345), (40, 470), (40, 110)], (255, 250, 210, 90))
    draw_images.SS = 4
    symbol = Canvas(300, 300)
    lamp_symbol(symbol, 0, 0, 300, 260, 30, 18, (230, 235, 245))
    # white symbol on the band: copy the symbol's shape in white
    for y in range(symbol.h):
        for x in range(symbol.w):
            r, g, b, a = symbol.px[y][x]
            if a > 0:
                lum = (r + g + b) / 3.0 / 255.0
                shade = 255 * (1 - 0.15 * (1 - lum))
                c._blend(800 + x, 150 + y, shade, shade, shade, a)
    c.save("report/header.png")


if __name__ == "__main__":
    draw_images.SS = 4
    beam_picture(95, 81, 0.12, "report/lowbeam.xpm", "lowbeam_xpm")
    beam_picture(231, 154, 0.0, "report/highbeam.xpm", "highbeam_xpm")
    header()
