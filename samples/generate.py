#!/usr/bin/env python3
"""Builds the sample frames from their text pixel grids.

Every figure has a folder samples/src/<figure>/ holding palette.txt and one grid per
frame. A grid at src/<figure>/<path>.txt becomes samples/<figure>/<path>.bmp, a 24-bit
Windows bitmap, so sub-folders of the source are sub-folders of the figure.

palette.txt: one colour a line, "<character> #RRGGBB <name>"; the first line is the
transparent colour, and every grid must start with it in its top-left corner, because
the saver takes each frame's transparent colour from that pixel. Lines starting with
";" are comments.

Grid: rows of palette characters, all of the same length; blank lines and ";" lines
are skipped.

    samples/generate.py          write every frame
    samples/generate.py --check  write nothing; fail when a frame differs from its grid
"""

import argparse
import pathlib
import struct
import sys

SAMPLES = pathlib.Path(__file__).resolve().parent
MIN_SIDE, MAX_SIDE = 32, 64


class GridError(Exception):
    pass


def content_lines(path):
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.rstrip()
        if line and not line.startswith(";"):
            yield number, line


def read_palette(path):
    colours = {}
    transparent = None
    for number, line in content_lines(path):
        fields = line.split()
        if len(fields) < 2 or len(fields[0]) != 1 or not fields[1].startswith("#") or len(fields[1]) != 7:
            raise GridError(f"{path}:{number}: expected '<character> #RRGGBB <name>'")
        char = fields[0]
        try:
            value = int(fields[1][1:], 16)
        except ValueError:
            raise GridError(f"{path}:{number}: {fields[1]} is not a colour") from None
        if char in colours:
            raise GridError(f"{path}:{number}: '{char}' is defined twice")
        if value in colours.values():
            raise GridError(f"{path}:{number}: {fields[1]} is used twice, frames would mix them up")
        colours[char] = value
        if transparent is None:
            transparent = char
    if transparent is None:
        raise GridError(f"{path}: no colours")
    return colours, transparent


def read_grid(path, colours, transparent):
    rows = []
    for number, line in content_lines(path):
        unknown = sorted(set(line) - colours.keys())
        if unknown:
            raise GridError(f"{path}:{number}: characters not in the palette: {''.join(unknown)}")
        if rows and len(line) != len(rows[0]):
            raise GridError(f"{path}:{number}: row is {len(line)} wide, the first row is {len(rows[0])}")
        rows.append(line)
    if not rows:
        raise GridError(f"{path}: empty grid")
    width, height = len(rows[0]), len(rows)
    if not (MIN_SIDE <= width <= MAX_SIDE and MIN_SIDE <= height <= MAX_SIDE):
        raise GridError(f"{path}: {width} x {height}, frames are {MIN_SIDE} to {MAX_SIDE} pixels a side")
    if rows[0][0] != transparent:
        raise GridError(f"{path}: the top-left pixel must be the transparent colour '{transparent}'")
    return [[colours[c] for c in row] for row in rows]


def bmp_bytes(pixels):
    """A bottom-up 24-bit BMP with the 40-byte info header; rows padded to 4 bytes."""
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        for value in row:
            data += bytes((value & 0xFF, (value >> 8) & 0xFF, value >> 16))
        data += bytes(stride - width * 3)
    offset = 14 + 40
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def frames():
    """(bitmap path, bytes) for every frame of every figure."""
    for palette in sorted((SAMPLES / "src").glob("*/palette.txt")):
        figure = palette.parent
        colours, transparent = read_palette(palette)
        for grid in sorted(figure.rglob("*.txt")):
            if grid == palette:
                continue
            target = SAMPLES / figure.name / grid.relative_to(figure).with_suffix(".bmp")
            yield target, bmp_bytes(read_grid(grid, colours, transparent))


def main():
    parser = argparse.ArgumentParser(description="Builds the sample frames from their text pixel grids.")
    parser.add_argument("--check", action="store_true", help="fail when a frame differs from its grid")
    args = parser.parse_args()
    stale = []
    try:
        built = list(frames())  # every grid is read before anything is written
    except GridError as error:
        print(f"generate.py: {error}", file=sys.stderr)
        return 2
    for target, data in built:
        if args.check:
            if not target.is_file() or target.read_bytes() != data:
                stale.append(target)
        elif not target.is_file() or target.read_bytes() != data:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
            print(f"wrote {target.relative_to(SAMPLES)}")
    for target in stale:
        print(f"out of date: {target.relative_to(SAMPLES)} (run samples/generate.py)", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
