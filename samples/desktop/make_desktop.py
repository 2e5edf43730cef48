#!/usr/bin/env python3
"""Draws the sample desktop the README pictures are rendered over: a dusk gradient with
hills, a column of icons, two windows and a task bar. Writes desktop.png beside itself.

    samples/desktop/make_desktop.py [--size WxH]
"""

import argparse
import math
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [[(0, 0, 0)] * width for _ in range(height)]

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            row = self.rows[y]
            for x in range(max(0, x0), min(self.width, x1)):
                row[x] = colour

    def frame(self, x0, y0, x1, y1, light, dark):
        self.fill(x0, y0, x1, y0 + 1, light)
        self.fill(x0, y0, x0 + 1, y1, light)
        self.fill(x0, y1 - 1, x1, y1, dark)
        self.fill(x1 - 1, y0, x1, y1, dark)

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x < self.width and 0 <= y < self.height:
                    self.rows[y][x] = colour

    def png(self):
        raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in self.rows)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def wallpaper(pic):
    top, middle, bottom = (28, 42, 94), (118, 86, 160), (246, 160, 120)
    near, far = (34, 74, 82), (60, 104, 110)
    w, h = pic.width, pic.height
    sun_x, sun_y, sun_r = w * 0.17, h * 0.62, h * 0.08  # low, half behind the far hills
    for y in range(h):
        t = y / (h - 1)
        sky = mix(top, middle, t / 0.55) if t < 0.55 else mix(middle, bottom, (t - 0.55) / 0.45)
        row = pic.rows[y]
        for x in range(w):
            far_hill = h * (0.70 - 0.06 * math.sin(x / w * 5.1 + 0.7))
            near_hill = h * (0.80 - 0.08 * math.sin(x / w * 3.3 + 2.0) - 0.03 * math.sin(x / w * 11.0))
            if y >= near_hill:
                row[x] = mix(near, (18, 40, 48), (y - near_hill) / (h * 0.25))
            elif y >= far_hill:
                row[x] = far
            elif (x - sun_x) ** 2 + (y - sun_y) ** 2 <= sun_r ** 2:
                row[x] = mix(sky, (255, 222, 150), 0.85)
            else:
                row[x] = sky


def icon(pic, x, y, kind):
    """A 32 x 32 icon with its label bar below."""
    if kind == "folder":
        pic.fill(x + 2, y + 6, x + 14, y + 10, (230, 180, 60))
        pic.fill(x + 2, y + 9, x + 30, y + 28, (250, 204, 84))
        pic.frame(x + 2, y + 9, x + 30, y + 28, (255, 232, 150), (170, 120, 30))
    elif kind == "document":
        pic.fill(x + 6, y + 2, x + 26, y + 30, (250, 250, 246))
        pic.frame(x + 6, y + 2, x + 26, y + 30, (255, 255, 255), (140, 140, 150))
        for line in range(6, 26, 4):
            pic.fill(x + 9, y + line, x + 23, y + line + 1, (120, 140, 190))
    elif kind == "computer":
        pic.fill(x + 3, y + 3, x + 29, y + 22, (200, 200, 196))
        pic.fill(x + 6, y + 6, x + 26, y + 19, (40, 110, 150))
        pic.fill(x + 10, y + 22, x + 22, y + 26, (170, 170, 166))
        pic.fill(x + 6, y + 26, x + 26, y + 29, (200, 200, 196))
    elif kind == "bin":
        pic.fill(x + 8, y + 8, x + 24, y + 30, (180, 196, 200))
        pic.fill(x + 6, y + 5, x + 26, y + 8, (150, 166, 170))
        for stripe in (12, 16, 20):
            pic.fill(x + stripe, y + 11, x + stripe + 1, y + 27, (120, 136, 140))
    pic.fill(x - 4, y + 35, x + 36, y + 41, (236, 236, 240))


def window(pic, x0, y0, x1, y1, title_colour, body):
    pic.fill(x0 + 5, y0 + 5, x1 + 5, y1 + 5, (20, 20, 40))  # shadow
    pic.fill(x0, y0, x1, y1, (212, 208, 200))
    pic.frame(x0, y0, x1, y1, (255, 255, 255), (64, 64, 64))
    for x in range(x0 + 3, x1 - 3):
        pic.fill(x, y0 + 3, x + 1, y0 + 21, mix(title_colour, (166, 202, 240), (x - x0) / (x1 - x0)))
    pic.fill(x0 + 8, y0 + 9, x0 + 8 + (x1 - x0) // 3, y0 + 15, (255, 255, 255))
    for n in range(3):
        bx = x1 - 22 - n * 18
        pic.fill(bx, y0 + 5, bx + 16, y0 + 19, (212, 208, 200))
        pic.frame(bx, y0 + 5, bx + 16, y0 + 19, (255, 255, 255), (64, 64, 64))
    pic.fill(x0 + 4, y0 + 25, x1 - 4, y1 - 4, body)
    pic.frame(x0 + 4, y0 + 25, x1 - 4, y1 - 4, (128, 128, 128), (255, 255, 255))


def desktop(width, height):
    pic = Picture(width, height)
    wallpaper(pic)
    for n, kind in enumerate(("computer", "folder", "document", "bin")):
        icon(pic, 20, 16 + n * 62, kind)
    # a text window with lines of "text", and a paint window with a few shapes
    wx0, wy0 = int(width * 0.22), int(height * 0.12)
    window(pic, wx0, wy0, wx0 + int(width * 0.36), wy0 + int(height * 0.42), (10, 36, 106), (255, 255, 255))
    for n in range(8):
        length = (0.30, 0.26, 0.32, 0.18, 0.29, 0.31, 0.22, 0.12)[n]
        pic.fill(wx0 + 14, wy0 + 36 + n * 14, wx0 + 14 + int(width * length), wy0 + 42 + n * 14, (150, 150, 160))
    px0, py0 = int(width * 0.52), int(height * 0.34)
    window(pic, px0, py0, px0 + int(width * 0.40), py0 + int(height * 0.44), (120, 20, 60), (250, 248, 236))
    pic.disc(px0 + 70, py0 + 90, 28, (230, 70, 80))
    pic.fill(px0 + 120, py0 + 60, px0 + 190, py0 + 120, (70, 140, 220))
    pic.disc(px0 + 200, py0 + 140, 20, (250, 200, 60))
    # the task bar
    bar = height - 30
    pic.fill(0, bar, width, height, (212, 208, 200))
    pic.fill(0, bar, width, bar + 1, (255, 255, 255))
    pic.fill(3, bar + 4, 70, height - 4, (212, 208, 200))
    pic.frame(3, bar + 4, 70, height - 4, (255, 255, 255), (64, 64, 64))
    pic.fill(10, bar + 9, 24, height - 9, (40, 130, 70))
    pic.fill(28, bar + 12, 62, height - 12, (30, 30, 30))
    for n in range(2):
        x = 80 + n * 150
        pic.fill(x, bar + 4, x + 144, height - 4, (228, 226, 220) if n == 0 else (212, 208, 200))
        pic.frame(x, bar + 4, x + 144, height - 4, (64, 64, 64) if n == 0 else (255, 255, 255), (255, 255, 255) if n == 0 else (64, 64, 64))
        pic.fill(x + 8, bar + 12, x + 100, height - 12, (60, 60, 60))
    pic.fill(width - 80, bar + 4, width - 3, height - 4, (212, 208, 200))
    pic.frame(width - 80, bar + 4, width - 3, height - 4, (128, 128, 128), (255, 255, 255))
    pic.fill(width - 60, bar + 11, width - 20, height - 11, (40, 40, 40))
    return pic


def main():
    parser = argparse.ArgumentParser(description="Draws the sample desktop image.")
    parser.add_argument("--size", default="640x400", help="width x height, default 640x400")
    parser.add_argument("--out", default=str(HERE / "desktop.png"))
    args = parser.parse_args()
    width, height = (int(side) for side in args.size.lower().split("x"))
    pathlib.Path(args.out).write_bytes(desktop(width, height).png())


if __name__ == "__main__":
    main()
