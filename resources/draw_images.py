#!/usr/bin/env python3
"""Redraws the program's small pictures as 8-bit RGBA PNG files (transparent background).

The committed PNG files are what the build uses; run this only to change the artwork:
    python3 resources/draw_images.py
Standard library only: shapes are rasterised with 8 x 8 supersampling for smooth edges.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 8  # samples per pixel side


def _inside(pts, x, y):
    """Even-odd rule."""
    c = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            c = not c
        j = i
    return c


class Canvas:
    """A picture drawn in pixel coordinates (0,0 is the top-left corner of the first pixel)."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(width)] for _ in range(height)]

    def shape(self, inside, colour, box=None):
        """Paints colour (r, g, b[, a]) over every sample for which inside(x, y) holds."""
        r, g, b = colour[:3]
        a = colour[3] / 255.0 if len(colour) > 3 else 1.0
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    cover = a * hits / (SS * SS)
                    self._blend(px, py, r, g, b, cover)

    def _blend(self, x, y, r, g, b, a):
        dr, dg, db, da = self.px[y][x]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        blend = lambda s, d: (s * a + d * da * (1 - a)) / oa
        self.px[y][x] = (blend(r, dr), blend(g, dg), blend(b, db), oa)

    # Shapes -------------------------------------------------------------------------------
    def polygon(self, pts, colour):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]

        self.shape(lambda x, y: _inside(pts, x, y), colour, (min(xs), min(ys), max(xs) + 1, max(ys) + 1))

    def erase(self, pts):
        """Clears every pixel whose centre lies inside the polygon."""
        for py in range(self.h):
            for px in range(self.w):
                if _inside(pts, px + 0.5, py + 0.5):
                    self.px[py][px] = (0.0, 0.0, 0.0, 0.0)

    def rect(self, x0, y0, x1, y1, colour):
        self.shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour, (x0, y0, x1, y1))

    def circle(self, cx, cy, radius, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2, colour,
                   (cx - radius, cy - radius, cx + radius + 1, cy + radius + 1))

    def ring(self, cx, cy, outer, inner, colour):
        self.shape(lambda x, y: inner ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= outer ** 2,
                   colour, (cx - outer, cy - outer, cx + outer + 1, cy + outer + 1))

    def line(self, x0, y0, x1, y1, width, colour, round_caps=False):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        half = width / 2.0

        def inside(x, y):
            t = ((x - x0) * dx + (y - y0) * dy) / (length * length)
            if round_caps:
                t = min(1.0, max(0.0, t))
            elif t < 0 or t > 1:
                return False
            qx, qy = x0 + t * dx, y0 + t * dy
            return (x - qx) ** 2 + (y - qy) ** 2 <= half * half

        self.shape(inside, colour, (min(x0, x1) - half, min(y0, y1) - half,
                                    max(x0, x1) + half + 1, max(y0, y1) + half + 1))

    def shaded_circle(self, cx, cy, radius, light, dark):
        """A disc lit from the top left: colour runs from light to dark across it."""
        for py in range(max(0, int(cy - radius - 1)), min(self.h, int(cy + radius + 2))):
            for px in range(max(0, int(cx - radius - 1)), min(self.w, int(cx + radius + 2))):
                t = ((px + 0.5 - (cx - radius)) + (py + 0.5 - (cy - radius))) / (4 * radius)
                t = min(1.0, max(0.0, t))
                colour = tuple(light[i] + (dark[i] - light[i]) * t for i in range(3))
                self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2, colour,
                           (px, py, px + 1, py + 1))

    # Output -------------------------------------------------------------------------------
    def save(self, name):
        raw = bytearray()
        for row in self.px:
            raw.append(0)  # filter: none
            for r, g, b, a in row:
                raw += bytes((round(r), round(g), round(b), round(a * 255)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(png)
        print("wrote", path)


BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
BLUE = (30, 90, 200)
RED = (205, 30, 40)
GREEN = (0, 146, 70)
UK_BLUE = (1, 33, 105)


def sxdx():
    c = Canvas(16, 16)
    c.polygon([(0.5, 8), (6.5, 3), (6.5, 13)], BLACK)
    c.polygon([(15.5, 8), (9.5, 3), (9.5, 13)], BLACK)
    c.save("bundle/SxDx.png")


def updw():
    c = Canvas(16, 16)
    c.polygon([(8, 0.5), (3, 6), (13, 6)], BLACK)
    c.rect(3, 7.25, 13, 8.75, BLACK)
    c.polygon([(8, 15.5), (3, 10), (13, 10)], BLACK)
    c.save("bundle/UpDw.png")


def italian_flag(c, x, y, w, h):
    third = w / 3.0
    c.rect(x, y, x + third, y + h, GREEN)
    c.rect(x + third, y, x + 2 * third, y + h, WHITE)
    c.rect(x + 2 * third, y, x + w, y + h, RED)


def english_flag(c, x, y, w, h):
    """The union flag, simplified to what a few pixels can show."""
    c.rect(x, y, x + w, y + h, UK_BLUE)
    c.line(x, y, x + w, y + h, h * 0.28, WHITE)
    c.line(x, y + h, x + w, y, h * 0.28, WHITE)
    c.line(x, y, x + w, y + h, h * 0.10, RED)
    c.line(x, y + h, x + w, y, h * 0.10, RED)
    c.rect(x + w / 2 - h * 0.18, y, x + w / 2 + h * 0.18, y + h, WHITE)
    c.rect(x, y + h / 2 - h * 0.18, x + w, y + h / 2 + h * 0.18, WHITE)
    c.rect(x + w / 2 - h * 0.09, y, x + w / 2 + h * 0.09, y + h, RED)
    c.rect(x, y + h / 2 - h * 0.09, x + w, y + h / 2 + h * 0.09, RED)


def outline(c, x, y, w, h, colour=(90, 90, 90)):
    c.rect(x, y, x + w, y + 0.6, colour)
    c.rect(x, y + h - 0.6, x + w, y + h, colour)
    c.rect(x, y, x + 0.6, y + h, colour)
    c.rect(x + w - 0.6, y, x + w, y + h, colour)


def language():
    c = Canvas(16, 16)
    english_flag(c, 0, 1, 11, 8)
    outline(c, 0, 1, 11, 8)
    italian_flag(c, 5, 7, 11, 8)
    outline(c, 5, 7, 11, 8)
    c.save("bundle/language.png")


def plug():
    c = Canvas(16, 16)
    grey = (60, 60, 60)
    # two prongs, the body, and the cable leaving at the bottom
    c.rect(4.5, 0.5, 6.5, 5, (150, 150, 150))
    c.rect(9.5, 0.5, 11.5, 5, (150, 150, 150))
    c.polygon([(2.5, 5), (13.5, 5), (13.5, 8), (11, 11.5), (5, 11.5), (2.5, 8)], grey)
    c.rect(3.5, 6, 12.5, 7, (110, 110, 110))
    c.line(8, 11, 8, 15.5, 2.2, grey)
    c.save("bundle/plug.png")


def info():
    c = Canvas(32, 32)
    c.shaded_circle(16, 16, 15, (90, 150, 240), (20, 60, 170))
    c.ring(16, 16, 15.2, 14.2, (15, 50, 140))
    c.circle(16, 8.5, 2.6, WHITE)
    c.rect(13, 13, 18.5, 15, WHITE)
    c.rect(14.5, 13, 18.5, 24, WHITE)
    c.rect(12.5, 23, 20, 25, WHITE)
    c.save("bundle/info.png")


def setup():
    c = Canvas(32, 32)
    steel = (120, 125, 135)
    dark = (70, 75, 85)
    # screwdriver: blade from top left, handle at the bottom right
    c.line(5, 5, 17, 17, 2.4, (160, 165, 175))
    c.line(3.5, 3.5, 6, 6, 3.2, dark)
    c.line(17, 17, 28, 28, 6.5, (220, 60, 40), round_caps=True)
    c.line(19, 19, 27, 27, 1.2, (250, 150, 120))
    # wrench: handle from bottom left to the jaw at the top right
    c.line(4.5, 27.5, 21, 11, 4.5, steel, round_caps=True)
    c.circle(23, 9, 7, steel)
    c.erase([(22.5, 9.5), (28, 1.5), (31.5, 5.5), (25.5, 12)])  # the jaw's opening
    c.circle(6, 26, 1.3, dark)
    c.save("bundle/setup.png")


def logo(size, name):
    """A headlamp symbol on a round green button."""
    c = Canvas(size, size)
    s = size / 128.0
    mid = size / 2.0
    c.circle(mid + 2 * s, mid + 3 * s, 61 * s, (0, 0, 0, 60))  # soft shadow
    c.shaded_circle(mid, mid, 60 * s, (110, 210, 110), (10, 110, 40))
    c.ring(mid, mid, 60 * s, 56 * s, (5, 80, 30))
    c.ring(mid, mid, 52 * s, 50 * s, (160, 230, 160, 140))
    # lamp body: a half disc with a flat face on the right
    lamp_x = 62 * s

    def lamp(x, y):
        return x <= lamp_x and (x - lamp_x) ** 2 / (28 * s) ** 2 + (y - mid) ** 2 / (30 * s) ** 2 <= 1

    c.shape(lamp, WHITE, (lamp_x - 29 * s, mid - 31 * s, lamp_x + 1, mid + 31 * s))
    c.rect(lamp_x - 1 * s, mid - 30 * s, lamp_x + 5 * s, mid + 30 * s, WHITE)
    # five rays
    for k in range(5):
        y = mid + (k - 2) * 13 * s
        c.line(lamp_x + 13 * s, y, lamp_x + 38 * s, y, max(1.4, 6.5 * s), WHITE,
               round_caps=True)
    c.save(name)


def flag_en():
    c = Canvas(16, 11)
    english_flag(c, 0, 0, 16, 11)
    c.save("bmpFlagEN.png")


def flag_it():
    c = Canvas(16, 11)
    italian_flag(c, 0, 0, 16, 11)
    c.save("bmpFlagIT.png")


if __name__ == "__main__":
    sxdx()
    updw()
    language()
    plug()
    info()
    setup()
    logo(128, "bundle/main.png")
    logo(32, "icnMain.png")
    flag_en()
    flag_it()
