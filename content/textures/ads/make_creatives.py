#!/usr/bin/env python3
"""Paints the house-made advertisement pictures of the local test networks into this folder.

Standard library only (zlib and struct write the PNG files) and deterministic: running it again
writes the same files byte for byte. Every creative promotes a made-up game of our own studio; the
texts that go with each picture live in content/ads/creatives.json. Run from anywhere:

    python3 content/textures/ads/make_creatives.py

For each creative NAME it writes NAME_wide.png (960 x 480: full-screen and native ads, medium
rectangles), NAME_banner.png (800 x 80: banners) and NAME_icon.png (192 x 192).
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = bytearray(bytes(colour) * (w * h))

    def blend(self, x, y, colour, a):
        if a <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        i = (y * self.w + x) * 3
        if a >= 1:
            self.px[i:i + 3] = bytes(colour)
            return
        for k in range(3):
            self.px[i + k] = int(self.px[i + k] * (1 - a) + colour[k] * a + 0.5)

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = bytes(int(top[k] * (1 - t) + bottom[k] * t) for k in range(3))
            self.px[y * self.w * 3:(y + 1) * self.w * 3] = c * self.w

    def rect(self, x0, y0, x1, y1, colour, radius=0):
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                a = 1.0
                if radius:
                    cx = min(max(x + 0.5, x0 + radius), x1 - radius)
                    cy = min(max(y + 0.5, y0 + radius), y1 - radius)
                    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                    a = min(1.0, max(0.0, radius - d + 0.5))
                self.blend(x, y, colour, a)

    def ellipse(self, cx, cy, rx, ry, colour, ring=0):
        for y in range(max(0, int(cy - ry - 1)), min(self.h, int(cy + ry + 2))):
            for x in range(max(0, int(cx - rx - 1)), min(self.w, int(cx + rx + 2))):
                dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
                d = (math.hypot(dx, dy) - 1) * min(rx, ry)
                a = min(1.0, max(0.0, 0.5 - d))
                if ring:
                    a = min(a, min(1.0, max(0.0, d + ring + 0.5)))
                self.blend(x, y, colour, a)

    def circle(self, cx, cy, r, colour, ring=0):
        self.ellipse(cx, cy, r, r, colour, ring)

    def polygon(self, points, colour):
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(len(points)):
                (x0, y0), (x1, y1) = points[i], points[(i + 1) % len(points)]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(max(0, int(xs[i])), min(self.w, int(xs[i + 1]) + 1)):
                    self.blend(x, y, colour, 1.0)

    def line(self, x0, y0, x1, y1, width, colour):
        minx, maxx = int(min(x0, x1) - width), int(max(x0, x1) + width) + 1
        miny, maxy = int(min(y0, y1) - width), int(max(y0, y1) + width) + 1
        vx, vy = x1 - x0, y1 - y0
        length2 = vx * vx + vy * vy or 1
        for y in range(max(0, miny), min(self.h, maxy)):
            for x in range(max(0, minx), min(self.w, maxx)):
                px, py = x + 0.5 - x0, y + 0.5 - y0
                t = max(0.0, min(1.0, (px * vx + py * vy) / length2))
                d = math.hypot(px - t * vx, py - t * vy)
                self.blend(x, y, colour, min(1.0, max(0.0, width / 2 - d + 0.5)))

    def save(self, name):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png)


# ----------------------------------------------------------------------------- the motifs
# Each motif draws into a square of side s whose top-left corner is (x, y).

def yarn(c, x, y, s):
    cx, cy, r = x + s * 0.5, y + s * 0.5, s * 0.38
    c.circle(cx, cy, r, (233, 105, 140))
    for k in range(-3, 4):
        dy = k * r * 0.24  # a strand across the ball, kept inside it
        half = math.sqrt(max(0.0, r * r - dy * dy)) * 0.85
        c.line(cx - half, cy + dy + half * 0.3, cx + half, cy + dy - half * 0.3, max(2, s * 0.02), (250, 180, 200))
    c.line(cx + r * 0.8, cy + r * 0.6, x + s * 0.98, y + s * 0.95, max(2, s * 0.025), (233, 105, 140))


def fish(c, x, y, s):
    cx, cy = x + s * 0.45, y + s * 0.5
    c.polygon([(cx + s * 0.28, cy), (x + s * 0.95, cy - s * 0.22), (x + s * 0.95, cy + s * 0.22)], (242, 140, 40))
    c.ellipse(cx, cy, s * 0.34, s * 0.2, (248, 164, 60))
    c.circle(cx - s * 0.18, cy - s * 0.04, s * 0.04, (40, 30, 30))
    for k in range(3):
        c.line(cx - s * 0.02 + k * s * 0.08, cy - s * 0.12, cx + s * 0.04 + k * s * 0.08, cy + s * 0.12, max(2, s * 0.015), (230, 120, 30))


def mouse(c, x, y, s):
    cx, cy = x + s * 0.5, y + s * 0.58
    c.circle(cx - s * 0.2, cy - s * 0.24, s * 0.13, (170, 170, 180))
    c.circle(cx + s * 0.2, cy - s * 0.24, s * 0.13, (170, 170, 180))
    c.circle(cx - s * 0.2, cy - s * 0.24, s * 0.07, (240, 170, 180))
    c.circle(cx + s * 0.2, cy - s * 0.24, s * 0.07, (240, 170, 180))
    c.ellipse(cx, cy, s * 0.28, s * 0.24, (190, 190, 200))
    c.circle(cx - s * 0.1, cy - s * 0.04, s * 0.035, (40, 30, 30))
    c.circle(cx + s * 0.1, cy - s * 0.04, s * 0.035, (40, 30, 30))
    c.circle(cx, cy + s * 0.07, s * 0.04, (230, 110, 130))


def sun(c, x, y, s):
    cx, cy = x + s * 0.5, y + s * 0.42
    for k in range(12):
        a = k * math.pi / 6
        c.line(cx + math.cos(a) * s * 0.26, cy + math.sin(a) * s * 0.26, cx + math.cos(a) * s * 0.38,
               cy + math.sin(a) * s * 0.38, max(2, s * 0.03), (255, 200, 60))
    c.circle(cx, cy, s * 0.2, (255, 214, 90))
    c.rect(x + s * 0.14, y + s * 0.74, x + s * 0.86, y + s * 0.9, (200, 90, 80), radius=s * 0.06)


CREATIVES = [
    ("yarn", yarn, (64, 170, 170), (30, 110, 120)),
    ("fish", fish, (80, 150, 220), (35, 80, 160)),
    ("mouse", mouse, (120, 190, 110), (60, 120, 70)),
    ("naps", sun, (250, 214, 140), (220, 150, 90)),
]


def paws(c, colour, step, size):
    for row, y in enumerate(range(step // 2, c.h, step)):
        for x in range((row % 2) * step // 2, c.w + step, step):
            c.circle(x, y, size, colour)
            for k in (-1, 0, 1):
                c.circle(x + k * size * 0.9, y - size * 1.25 - (0 if k else size * 0.25), size * 0.38, colour)


def shade(colour, f):
    return tuple(min(255, int(v * f)) for v in colour)


def main():
    for name, motif, top, bottom in CREATIVES:
        wide = Canvas(960, 480, top)
        wide.gradient(top, bottom)
        paws(wide, shade(top, 1.08), 120, 12)
        wide.rect(60, 40, 900, 440, shade(top, 1.18), radius=40)
        motif(wide, 300, 60, 360)
        wide.save(name + "_wide.png")

        banner = Canvas(800, 80, top)
        banner.gradient(top, bottom)
        paws(banner, shade(top, 1.08), 60, 6)
        motif(banner, 4, 4, 72)
        motif(banner, 724, 4, 72)
        banner.save(name + "_banner.png")

        icon = Canvas(192, 192, top)
        icon.gradient(top, bottom)
        icon.rect(8, 8, 184, 184, shade(top, 1.18), radius=36)
        motif(icon, 16, 16, 160)
        icon.save(name + "_icon.png")


if __name__ == "__main__":
    main()
