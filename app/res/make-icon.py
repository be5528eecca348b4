#!/usr/bin/env python3
"""Draws the program's icon (resource 128) and writes it as vuzazeduvu.ico.

A disk drive in two blues with a white arrow across it: the volume changes
its file system in place. Drawn with plain Python (no image library), 4 x 4
supersampled, at 16, 32 and 48 pixels, 32-bit colour with alpha and an AND
mask for systems that ignore alpha. The output is the same on every run.

    python3 app/res/make-icon.py            # writes app/res/vuzazeduvu.ico
"""
import os
import struct
import sys

SIZES = (16, 32, 48)
SAMPLES = 4


def inside_round_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_arrow(x, y):
    # A right-pointing arrow across the drive's face.
    if 0.22 <= x <= 0.56 and 0.47 <= y <= 0.57:
        return True
    if 0.56 <= x <= 0.78:
        half = (0.78 - x) * 0.55
        return abs(y - 0.52) <= half
    return False


def shade(x, y):
    """Colour (r, g, b, a) of one point of the unit square, y downwards."""
    if inside_round_rect(x, y, 0.06, 0.26, 0.94, 0.78, 0.12):
        if inside_round_rect(x, y, 0.10, 0.30, 0.90, 0.74, 0.09):
            if inside_arrow(x, y):
                return (255, 255, 255, 255)
            if (x - 0.83) ** 2 + (y - 0.66) ** 2 <= 0.035 ** 2:
                return (250, 170, 40, 255)  # the drive's light
            t = (y - 0.30) / 0.44
            return (int(70 + 40 * t), int(140 - 50 * t), int(220 - 60 * t), 255)
        return (30, 60, 120, 255)  # outline
    return (0, 0, 0, 0)


def render(size):
    """Rows top-down of (r, g, b, a) with premultiplied averaging."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    cr, cg, cb, ca = shade(x, y)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a:
                row.append((r // a, g // a, b // a, a // (SAMPLES * SAMPLES)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_image(size):
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up, BGRA
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for px, (_, _, _, a) in enumerate(row):
            if a < 128:  # transparent where alpha is not honoured
                line[px // 8] |= 0x80 >> (px % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def icon_file():
    images = [icon_image(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "vuzazeduvu.ico")
    with open(target, "wb") as f:
        f.write(icon_file())


if __name__ == "__main__":
    main()
