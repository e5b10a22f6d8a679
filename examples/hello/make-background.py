#!/usr/bin/env python3
"""Draws the example's background picture, background.bmp: a 96 by 64 pixel,
8-bit Windows bitmap of a sun over two rows of hills. Colour index 0 is the
sky, which hello.toml names as the transparent colour, so the installer's
gradient shows through it. The drawing is plain arithmetic, so the file is
the same byte for byte on every run:

    python3 examples/hello/make-background.py [OUTPUT]
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 96, 64

# Palette (R, G, B): 0 sky (transparent), 1-4 sun from its core outwards,
# 5-7 far hills, 8-11 near hills from their tops down.
PALETTE = [
    (255, 0, 255),
    (255, 244, 176), (255, 222, 110), (252, 190, 70), (240, 150, 60),
    (92, 128, 150), (80, 116, 140), (70, 104, 128),
    (104, 168, 84), (88, 150, 70), (72, 130, 58), (60, 112, 48),
]


def pixel(x, y):
    """Colour index at column x, row y (row 0 at the top)."""
    near = 46 + 5 * math.sin(x / 11.0 + 0.6) + 2 * math.sin(x / 4.0)
    if y >= near:
        return 8 + min(3, int((y - near) / 4))
    far = 38 + 6 * math.sin(x / 17.0 + 2.2)
    if y >= far:
        return 5 + min(2, int((y - far) / 4))
    distance = math.hypot(x - 70, y - 20)
    if distance < 13:
        return 1 + min(3, int(distance / 3.5))
    return 0


def bitmap():
    row_size = (WIDTH + 3) // 4 * 4
    rows = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom row first
        row = bytes(pixel(x, y) for x in range(WIDTH))
        rows += row + bytes(row_size - WIDTH)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(rows), 2835, 2835,
                       len(PALETTE), len(PALETTE))
    offset = 14 + len(info) + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return header + info + colours + bytes(rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "background.bmp")
    with open(out, "wb") as f:
        f.write(bitmap())


if __name__ == "__main__":
    main()
