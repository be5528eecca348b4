#!/usr/bin/env python3
"""Draws the icon the report's test programs carry as their icon 128: a
32 x 32 red disc with a white bar, as a 32-bit ICO. Deterministic."""
import struct
import sys

SIZE = 32


def pixel(x, y):
    dx, dy = x - 15.5, y - 15.5
    if dx * dx + dy * dy > 15 * 15:
        return (0, 0, 0, 0)
    if 8 <= x <= 23 and 14 <= y <= 17:
        return (255, 255, 255, 255)
    return (200, 30, 30, 255)


def main(path):
    pixels = bytearray()
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            red, green, blue, alpha = pixel(x, y)
            pixels += bytes((blue, green, red, alpha))
    mask = bytes(SIZE * 4)  # AND mask rows are 32 bits; alpha does the work
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "test.ico")
