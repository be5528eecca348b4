#!/usr/bin/env python3
"""Draws the check images of the report's list header (bitmap 140).

Three 16 x 16 images side by side on the magenta mask colour: empty,
unchecked box, checked box. Writes a 24-bit BMP; the output depends on
nothing but this script.
"""
import struct
import sys

SIZE = 16
MAGENTA = (255, 0, 255)
BORDER = (28, 81, 128)
FACE = (255, 255, 255)
SHADE = (220, 220, 220)
MARK = (33, 161, 33)

# The check mark: a short stroke down to its foot, a long one up to the
# right, each two pixels thick.
CHECK_STROKES = [((4, 7), (6, 9)), ((6, 9), (11, 4))]


def stroke_pixels(start, end):
    (x0, y0), (x1, y1) = start, end
    steps = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i // steps
        y = y0 + (y1 - y0) * i // steps
        yield x, y
        yield x, y + 1
        yield x, y + 2


def box(checked):
    pixels = [[MAGENTA] * SIZE for _ in range(SIZE)]
    for y in range(2, 15):
        for x in range(1, 14):
            edge = y in (2, 14) or x in (1, 13)
            inner_shade = y in (3,) or x in (2,)
            pixels[y][x] = BORDER if edge else (SHADE if inner_shade else FACE)
    if checked:
        for start, end in CHECK_STROKES:
            for x, y in stroke_pixels(start, end):
                pixels[y][x] = MARK
    return pixels


def empty():
    return [[MAGENTA] * SIZE for _ in range(SIZE)]


def write_bmp(path, images):
    width = SIZE * len(images)
    row_bytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(SIZE)):  # BMP rows run bottom-up
        row = bytearray()
        for image in images:
            for red, green, blue in image[y]:
                row += bytes((blue, green, red))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(data), 0, 0, header_size)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(file_header + info_header + data)


if __name__ == "__main__":
    write_bmp(sys.argv[1] if len(sys.argv) > 1 else "checkboxes.bmp", [empty(), box(False), box(True)])
