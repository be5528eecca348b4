#!/usr/bin/env python3
"""Draws the controls' pictures and writes them beside this script:

  DiskTypeIcon.png   192 x 48: four 48-pixel disks for the volume list rows
                     (fixed disk, removable disk, optical disc, network drive)
  ColumnResize.cur   32 x 32 left-right pointer over a column divider

Only the standard library: shapes are sampled 4 x 4 per pixel for smooth
edges and the files are assembled byte by byte, so the output is the same on
every run.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIDE = 48
SAMPLES = 4


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def rounded_box(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def hard_disk(x, y, top_colour, bottom_colour, led):
    """A drive seen slightly from above: a lid, a front face, a light."""
    if rounded_box(x, y, 4, 12, 44, 38, 4):
        if y < 26:  # lid
            return mix(top_colour, bottom_colour, (y - 12) / 14.0) + (255,)
        if rounded_box(x, y, 33, 29, 39, 33, 1.5):  # activity light
            return led + (255,)
        if 8 <= x <= 28 and 30 <= y <= 32:  # grille
            return (90, 96, 104, 255) if int(x) % 3 == 0 else mix(bottom_colour, (60, 64, 70), 0.45) + (255,)
        return mix(bottom_colour, (60, 64, 70), 0.35 + (y - 26) / 40.0) + (255,)
    if rounded_box(x, y, 3, 11, 45, 39, 5):
        return (70, 76, 84, 255)  # outline
    if rounded_box(x, y, 6, 39, 42, 42, 2):
        return (0, 0, 0, 50)  # shadow
    return None


def optical_disc(x, y):
    dx, dy = x - 24, y - 24
    r = (dx * dx + dy * dy) ** 0.5
    if r > 20:
        return (0, 0, 0, 40) if r <= 21.5 and dy > 0 else None
    if r > 19:
        return (90, 100, 115, 255)
    if r < 4:
        return None
    if r < 7.5:
        return (200, 206, 214, 255)
    # A rainbow sheen that turns with the angle.
    shade = 0.5 + 0.5 * ((dx - dy) / (r + 1e-6))
    return mix((215, 225, 240), (170, 190, 225), shade) + (255,)


def network_drive(x, y):
    disk = hard_disk(x, y + 6, (176, 214, 170), (112, 168, 104), (255, 190, 40))
    if disk is not None and y < 34:
        return disk
    if 22 <= x <= 26 and 34 <= y <= 40:
        return (70, 76, 84, 255)  # cable
    if 10 <= x <= 38 and 40 <= y <= 43:
        return (70, 76, 84, 255)  # wire
    return None


PICTURES = [
    lambda x, y: hard_disk(x, y, (214, 219, 226), (150, 158, 170), (90, 220, 90)),
    lambda x, y: hard_disk(x, y, (190, 214, 240), (96, 140, 200), (255, 150, 40)),
    optical_disc,
    network_drive,
]


def render_strip():
    width = SIDE * len(PICTURES)
    rows = []
    for py in range(SIDE):
        row = bytearray()
        for px in range(width):
            picture = PICTURES[px // SIDE]
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px % SIDE + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = picture(x, y)
                    if colour is None:
                        continue
                    alpha = colour[3] / 255.0
                    for i in range(3):
                        acc[i] += colour[i] * alpha
                    acc[3] += alpha
            n = SAMPLES * SAMPLES
            if acc[3] == 0:
                row += bytes((0, 0, 0, 0))
            else:
                row += bytes(int(round(acc[i] / acc[3])) for i in range(3))
                row.append(int(round(acc[3] / n * 255)))
        rows.append(bytes(row))
    return width, SIDE, rows


def png_bytes(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def resize_pointer_shape(x, y):
    """Black double arrow through two bars, hot spot at (16, 16)."""
    if 14 <= x <= 14 and 8 <= y <= 24 or 18 <= x <= 18 and 8 <= y <= 24:
        return True
    if 15 <= y <= 17 and 5 <= x <= 27:
        return True
    for tip, step in ((2, 1), (30, -1)):  # arrow heads
        depth = (x - tip) * step
        if 0 <= depth <= 5 and abs(y - 16) <= depth:
            return True
    return False


def cursor_bytes():
    size = 32
    black = [[resize_pointer_shape(x, y) for x in range(size)] for y in range(size)]
    outline = [[not black[y][x] and any(0 <= y + dy < size and 0 <= x + dx < size and black[y + dy][x + dx]
                                        for dy in (-1, 0, 1) for dx in (-1, 0, 1))
                for x in range(size)] for y in range(size)]

    def bits(row_values):
        out = bytearray()
        for start in range(0, size, 8):
            byte = 0
            for bit in range(8):
                if row_values[start + bit]:
                    byte |= 0x80 >> bit
            out.append(byte)
        return bytes(out)

    # XOR picture (1 = white) and AND mask (1 = transparent), bottom row first.
    xor_rows = b"".join(bits(outline[y]) for y in reversed(range(size)))
    and_rows = b"".join(bits([not (black[y][x] or outline[y][x]) for x in range(size)])
                        for y in reversed(range(size)))
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(xor_rows) + len(and_rows), 0, 0, 2, 0)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    image = info + palette + xor_rows + and_rows
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, 16, 16, len(image), 6 + 16)
    return directory + entry + image


def main():
    width, height, rows = render_strip()
    with open(os.path.join(HERE, "DiskTypeIcon.png"), "wb") as out:
        out.write(png_bytes(width, height, rows))
    with open(os.path.join(HERE, "ColumnResize.cur"), "wb") as out:
        out.write(cursor_bytes())


if __name__ == "__main__":
    main()
