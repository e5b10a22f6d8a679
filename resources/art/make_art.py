#!/usr/bin/env python3
"""Draws the installer's artwork: the left picture of the wizard pages, the
banner of the banner look and the installer icon.

    make_art.py OUTPUT_DIR

writes picture.bmp, banner.bmp and setup.ico into OUTPUT_DIR. The motif is
an island under a pale sun on a calm sea, in blues. Everything is computed
from the shapes below with analytic edge smoothing, so the output is
byte-identical on every run. The bitmaps are stored as 8-bit palette images
(the palette found by median cut) to keep the installer small; the icon
holds 16x16 and 32x32 images with 32-bit colour, alpha and an AND mask.
"""

import math
import os
import struct
import sys

# ---- Colours --------------------------------------------------------------

SKY_TOP = (16, 52, 104)
SKY_MID = (58, 118, 184)
SKY_HORIZON = (176, 214, 240)
SUN = (255, 246, 222)
SEA_TOP = (52, 126, 186)
SEA_BOTTOM = (10, 40, 84)
ISLAND_LIGHT = (38, 112, 118)
ISLAND_DARK = (16, 66, 84)
WAVE = (214, 236, 250)
PAPER_TOP = (255, 255, 255)
PAPER_BOTTOM = (238, 245, 251)
EDGE = (44, 104, 162)


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    t = min(1.0, max(0.0, t))
    return (lerp(c1[0], c2[0], t), lerp(c1[1], c2[1], t), lerp(c1[2], c2[2], t))


def smooth(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3.0 - 2.0 * t)


def coverage(distance):
    """Share of a pixel covered by a shape, from the signed distance of the
    pixel centre to the shape's edge (negative inside), in pixels."""
    return min(1.0, max(0.0, 0.5 - distance))


# ---- Canvas ---------------------------------------------------------------

class Canvas:
    """Straight-alpha RGBA pixels as floats (0..255 colour, 0..1 alpha)."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rgb = [[(0.0, 0.0, 0.0)] * width for _ in range(height)]
        self.alpha = [[0.0] * width for _ in range(height)]

    def paint(self, shape, colour, opacity=1.0, box=None):
        """Paints colour(x, y) where shape(x, y) covers, both taking pixel
        centre coordinates; box limits the work to (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        for y in range(y0, y1):
            row_rgb, row_a = self.rgb[y], self.alpha[y]
            cy = y + 0.5
            for x in range(x0, x1):
                cx = x + 0.5
                a = shape(cx, cy) * opacity
                if a <= 0.0:
                    continue
                c = colour(cx, cy)
                under = row_a[x]
                out = a + under * (1.0 - a)
                old = row_rgb[x]
                k = a / out
                row_rgb[x] = (lerp(old[0], c[0], k), lerp(old[1], c[1], k), lerp(old[2], c[2], k))
                row_a[x] = out

    def pixel(self, x, y):
        r, g, b = self.rgb[y][x]
        return (int(r + 0.5), int(g + 0.5), int(b + 0.5), int(self.alpha[y][x] * 255.0 + 0.5))


def everywhere(x, y):
    return 1.0


def solid(colour):
    return lambda x, y: colour


# ---- The motif ------------------------------------------------------------

class Scene:
    """The island scene laid out in a box (x, y, w, h) of a canvas. `detail`
    sets how many wave lines are drawn; `clip` is the coverage of the shape
    the scene is drawn into."""

    def __init__(self, x, y, w, h, horizon=0.60, detail=6, clip=everywhere,
                 sun=(0.68, 0.34, 0.13), island_height=0.13):
        self.x, self.y, self.w, self.h = x, y, w, h
        self.horizon = y + h * horizon
        self.detail = detail
        self.clip = clip
        self.sun = (x + w * sun[0], y + h * sun[1], w * sun[2])
        self.island_height = h * island_height

    # The island's outline: two smooth hills on the horizon.
    def island_top(self, x):
        u = (x - self.x) / self.w
        main = self.island_height * math.exp(-((u - 0.36) / 0.2) ** 2)
        side = self.island_height * 0.42 * math.exp(-((u - 0.64) / 0.1) ** 2)
        return self.horizon - max(main, side)

    def island_slope(self, x):
        return (self.island_top(x + 0.5) - self.island_top(x - 0.5))

    def draw(self, canvas):
        clip = self.clip
        top, hz, bottom = self.y, self.horizon, self.y + self.h
        box = (self.x, self.y, self.x + self.w, self.y + self.h)

        def sky(x, y):
            t = (y - top) / (hz - top)
            if t < 0.55:
                return mix(SKY_TOP, SKY_MID, smooth(t / 0.55))
            return mix(SKY_MID, SKY_HORIZON, smooth((t - 0.55) / 0.45))

        canvas.paint(lambda x, y: clip(x, y) * coverage(y - hz), sky, box=box)

        # The sun with a soft glow around it.
        sx, sy, sr = self.sun

        def glow(x, y):
            d = math.hypot(x - sx, y - sy) / sr
            return clip(x, y) * coverage(y - hz) * 0.45 * max(0.0, 1.0 - (d - 1.0) / 2.2) ** 2

        canvas.paint(glow, solid(SUN), box=(sx - 4 * sr, sy - 4 * sr, sx + 4 * sr, hz + 1))
        canvas.paint(lambda x, y: clip(x, y) * coverage(y - hz) * coverage(math.hypot(x - sx, y - sy) - sr),
                     solid(SUN), box=(sx - sr - 1, sy - sr - 1, sx + sr + 1, sy + sr + 1))

        def sea(x, y):
            return mix(SEA_TOP, SEA_BOTTOM, smooth((y - hz) / (bottom - hz)) ** 0.8)

        canvas.paint(lambda x, y: clip(x, y) * coverage(hz - y), sea, box=(self.x, hz - 1, self.x + self.w, bottom))

        # The sun's path of light on the water.
        def shimmer(x, y):
            depth = (y - hz) / (bottom - hz)
            spread = sr * (0.9 + 1.6 * depth)
            across = abs(x - sx) / spread
            ripple = 0.5 + 0.5 * math.sin(y * 1.1 + math.sin(x * 0.23) * 2.0)
            return clip(x, y) * coverage(hz - y) * max(0.0, 1.0 - across) * ripple * 0.26 * (1.0 - depth)

        canvas.paint(shimmer, solid(SUN), box=(sx - 3 * sr, hz, sx + 3 * sr, bottom))

        # The island and its dim reflection.
        def island(x, y):
            edge = self.island_top(x)
            d = (edge - y) / math.sqrt(1.0 + self.island_slope(x) ** 2)
            return clip(x, y) * coverage(d) * coverage(y - hz - 0.5)

        def island_colour(x, y):
            t = (y - (hz - self.island_height)) / self.island_height
            return mix(ISLAND_LIGHT, ISLAND_DARK, smooth(t))

        canvas.paint(island, island_colour, box=(self.x, hz - self.island_height - 1, self.x + self.w, hz + 1))

        def reflection(x, y):
            depth = hz - self.island_top(x)
            if depth < 0.5:
                return 0.0
            d = (y - hz) - depth * 0.55
            return clip(x, y) * coverage(hz - y) * coverage(d) * 0.35

        canvas.paint(reflection, solid(ISLAND_DARK), box=(self.x, hz, self.x + self.w, hz + self.island_height))

        # Wave lines, further apart and bolder towards the viewer.
        for k in range(self.detail):
            t = (k + 1.0) / (self.detail + 0.5)
            base = hz + (bottom - hz) * (t ** 1.35)
            thickness = max(0.9, self.h * 0.004 * (1.0 + 1.2 * t))
            amplitude = self.h * 0.006 * (1.0 + 1.5 * t)
            wavelength = self.w * (0.16 + 0.22 * t)
            phase = k * 2.1

            def wave(x, y, base=base, thickness=thickness, amplitude=amplitude,
                     wavelength=wavelength, phase=phase, t=t):
                a = 2.0 * math.pi / wavelength
                centre = base + amplitude * math.sin(a * (x - self.x) + phase)
                slope = amplitude * a * math.cos(a * (x - self.x) + phase)
                d = abs(y - centre) / math.sqrt(1.0 + slope * slope) - thickness / 2.0
                # Broken crests: each line fades in and out along its length.
                gaps = 0.55 + 0.45 * math.sin(a * 0.5 * (x - self.x) + phase * 1.7)
                return clip(x, y) * coverage(d) * coverage(hz + 1 - y) * gaps

            canvas.paint(wave, solid(WAVE), 0.22 + 0.22 * t,
                         box=(self.x, base - amplitude - thickness - 1, self.x + self.w,
                              base + amplitude + thickness + 1))


def rounded_box(x0, y0, x1, y1, radius):
    """Coverage of a rounded rectangle."""
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def distance(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return distance


# ---- Images ---------------------------------------------------------------

def draw_picture(width, height):
    canvas = Canvas(width, height)
    Scene(0, 0, width, height, horizon=0.60, detail=7, sun=(0.66, 0.34, 0.13), island_height=0.12).draw(canvas)
    return canvas


def draw_banner(width, height):
    canvas = Canvas(width, height)
    canvas.paint(everywhere, lambda x, y: mix(PAPER_TOP, PAPER_BOTTOM, y / height))

    # The emblem: the island scene in a rounded square near the left edge.
    size = height - 10.0
    x0, y0 = 7.0, 5.0
    frame = rounded_box(x0, y0, x0 + size, y0 + size, size * 0.2)
    canvas.paint(lambda x, y: coverage(frame(x, y) - 1.0) * 0.25, solid(EDGE), box=(0, 0, x0 + size + 3, height))
    Scene(x0, y0, size, size, horizon=0.62, detail=2, sun=(0.68, 0.3, 0.15), island_height=0.2,
          clip=lambda x, y: coverage(frame(x, y))).draw(canvas)

    # Three calm wave strokes leading from the emblem towards the text, gone
    # well before the text begins.
    start, end = x0 + size + 6.0, width * 0.27
    for k, (level, opacity) in enumerate(((0.42, 0.55), (0.58, 0.42), (0.74, 0.30))):
        base = height * level
        wavelength = height * 0.55
        amplitude = height * 0.035

        def stroke(x, y, base=base, k=k, wavelength=wavelength, amplitude=amplitude):
            a = 2.0 * math.pi / wavelength
            centre = base + amplitude * math.sin(a * (x - start) + k * 1.3)
            slope = amplitude * a * math.cos(a * (x - start) + k * 1.3)
            d = abs(y - centre) / math.sqrt(1.0 + slope * slope) - 0.7
            fade = smooth((x - start) / 6.0) * (1.0 - smooth((x - start) / (end - start - 4.0 * k)))
            return coverage(d) * fade

        canvas.paint(stroke, solid(SEA_TOP), opacity, box=(start, 0, end, height))

    # A thin line along the bottom edge, strong at the left, fading out.
    canvas.paint(lambda x, y: coverage(height - 1.6 - y) * (1.0 - 0.7 * smooth(x / width)),
                 solid(EDGE), box=(0, height - 3, width, height))
    return canvas


def draw_icon(size):
    canvas = Canvas(size, size)
    inset = 0.5 if size <= 16 else 1.0
    frame = rounded_box(inset, inset, size - inset, size - inset, size * 0.22)
    detail = 1 if size <= 16 else 2
    Scene(0, 0, size, size, horizon=0.6, detail=detail, sun=(0.7, 0.3, 0.16 if size <= 16 else 0.14),
          island_height=0.3 if size <= 16 else 0.24, clip=lambda x, y: coverage(frame(x, y))).draw(canvas)
    # A darker rim so the icon stands out on light backgrounds.
    canvas.paint(lambda x, y: coverage(frame(x, y)) - coverage(frame(x, y) + 1.0), solid(SKY_TOP), 0.6)
    return canvas


# ---- Palette --------------------------------------------------------------

def median_cut(counts, colours=256):
    """Palette of at most `colours` entries for a {rgb: count} table and the
    index of every colour of the table."""
    boxes = [sorted(counts)]
    while len(boxes) < colours:
        best, best_score, best_channel = None, 0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spans = [max(c[ch] for c in box) - min(c[ch] for c in box) for ch in range(3)]
            channel = max(range(3), key=lambda ch: (spans[ch], -ch))
            weight = sum(counts[c] for c in box)
            score = spans[channel] * math.sqrt(weight)
            if score > best_score:
                best, best_score, best_channel = i, score, channel
        if best is None:
            break
        box = sorted(boxes[best], key=lambda c: (c[best_channel], c))
        total = sum(counts[c] for c in box)
        running, cut = 0, 1
        for j, c in enumerate(box[:-1]):
            running += counts[c]
            cut = j + 1
            if running * 2 >= total:
                break
        boxes[best:best + 1] = [box[:cut], box[cut:]]
    palette, index = [], {}
    for i, box in enumerate(boxes):
        weight = sum(counts[c] for c in box)
        palette.append(tuple(int(sum(c[ch] * counts[c] for c in box) / weight + 0.5) for ch in range(3)))
        for c in box:
            index[c] = i
    return palette, index


# ---- File formats ---------------------------------------------------------

PELS_PER_METRE = 3780  # 96 DPI


def bmp_8bit(canvas):
    """An uncompressed 8-bit palette BMP file of an opaque canvas."""
    w, h = canvas.width, canvas.height
    pixels = [[canvas.pixel(x, y)[:3] for x in range(w)] for y in range(h)]
    counts = {}
    for row in pixels:
        for c in row:
            counts[c] = counts.get(c, 0) + 1
    palette, index = median_cut(counts)
    palette += [(0, 0, 0)] * (256 - len(palette))
    stride = (w + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        data += bytes(index[c] for c in row)
        data += bytes(stride - w)
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), PELS_PER_METRE, PELS_PER_METRE, 256, 0)
    offset = 14 + len(info) + len(colour_table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + colour_table + bytes(data)


def icon_image(canvas):
    """One icon image: BITMAPINFOHEADER, 32-bit BGRA rows and the AND mask,
    both bottom-up."""
    size = canvas.width
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        bits = 0
        row_mask = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = canvas.pixel(x, y)
            if a == 0:
                r = g = b = 0
            colour += struct.pack("<BBBB", b, g, r, a)
            if a < 128:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return info + bytes(colour) + bytes(mask)


def ico_file(canvases):
    images = [icon_image(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for canvas, image in zip(canvases, images):
        out += struct.pack("<BBBBHHII", canvas.width, canvas.height, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


# ---- Sizes ----------------------------------------------------------------
# The picture covers 94x188 dialog units and the banner 280x26; with the
# pages' font that is about 164-188 by 350-376 pixels and 490-560 by 49-52
# pixels at 96 DPI. The pages stretch the bitmaps over their controls, so
# these sizes sit between the common font metrics.

PICTURE_SIZE = (164, 340)
BANNER_SIZE = (500, 50)
ICON_SIZES = (16, 32)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_art.py OUTPUT_DIR\n")
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "picture.bmp"), bmp_8bit(draw_picture(*PICTURE_SIZE)))
    write(os.path.join(out, "banner.bmp"), bmp_8bit(draw_banner(*BANNER_SIZE)))
    write(os.path.join(out, "setup.ico"), ico_file([draw_icon(s) for s in ICON_SIZES]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
