#!/usr/bin/env python3
"""Draws the wizard pages' pictures and writes them beside this script as
24-bit Windows bitmaps. Pure green, RGB(0,255,0), is the transparent colour
of every picture that is drawn over the page.

  home-title.bmp    129  the product mark, top left of the home page's band
  home-banner.bmp   130  the product name, centred in the band
  home-choose.bmp   131  "CHOOSE A DIRECTION", centred above the two buttons
  to-fat32.bmp      132  face of the NTFS-to-FAT32 button (92 x 115 button)
  to-ntfs.bmp       133  face of the FAT-to-NTFS button
  page-icon.bmp     134  the conversion page's 16-pixel icon

Only the standard library: shapes are sampled 4 x 4 per pixel, letters come
from the 5 x 7 pixel font below, and the files are assembled byte by byte, so
the output is the same on every run.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
GREEN = (0, 255, 0)
SAMPLES = 4

FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    " ": ["00000"] * 7,
}


class Canvas:
    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.pixels = [[background] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def shape(self, inside, colour, smooth=True):
        """Paints every pixel a predicate covers; edges blend with what is
        under them, except over the transparent green, which must stay pure."""
        for y in range(self.height):
            for x in range(self.width):
                hits = sum(inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
                           for i in range(SAMPLES) for j in range(SAMPLES))
                if hits == 0:
                    continue
                under = self.pixels[y][x]
                cover = hits / (SAMPLES * SAMPLES)
                if under == GREEN or not smooth:
                    # No half-tones against the transparent colour: they
                    # would show as a green fringe on the page.
                    if cover >= 0.5:
                        self.pixels[y][x] = colour
                else:
                    self.pixels[y][x] = blend(under, colour, cover)

    def text(self, left, top, words, scale, colour):
        x = left
        for ch in words:
            for row, bits in enumerate(FONT[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        for dy in range(scale):
                            for dx in range(scale):
                                self.put(x + col * scale + dx, top + row * scale + dy, colour)
            x += 6 * scale

    def write_bmp(self, name):
        stride = (self.width * 3 + 3) & ~3
        rows = b""
        for row in reversed(self.pixels):
            line = b"".join(bytes((round(b), round(g), round(r))) for r, g, b in row)
            rows += line + b"\0" * (stride - len(line))
        header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(rows),
                           2835, 2835, 0, 0)
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(header + info + rows)


def blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def text_width(words, scale):
    return len(words) * 6 * scale - scale


def rounded_box(left, top, right, bottom, radius):
    def inside(x, y):
        if x < left or x > right or y < top or y > bottom:
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def ring(cx, cy, outer, inner):
    return lambda x, y: inner ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= outer ** 2


def arrow_right(left, mid, length, half):
    """A right-pointing arrow: a shaft and a triangular head."""
    head = half * 2

    def inside(x, y):
        if left <= x <= left + length - head and abs(y - mid) <= half / 2:
            return True
        tip = left + length
        return left + length - head <= x <= tip and abs(y - mid) <= (tip - x)
    return inside


def drive(canvas, left, top, width, body, label, text_colour):
    """A hard disk seen from the front with its file system's name on it."""
    canvas.shape(rounded_box(left, top, left + width, top + 30, 5), (70, 78, 88))
    canvas.shape(rounded_box(left + 2, top + 2, left + width - 2, top + 28, 4), body)
    canvas.shape(disc(left + width - 8, top + 23, 2.2), (90, 220, 90))
    canvas.text(left + (width - text_width(label, 1)) // 2, top + 6, label, 1, text_colour)


def vertical_gradient(top_colour, bottom_colour, height):
    return [blend(top_colour, bottom_colour, y / (height - 1)) for y in range(height)]


def direction_button(name, source, target, source_colour, target_colour):
    # The button is 92 x 115 and paints a gradient from RGB(193,216,237) to
    # RGB(240,244,247); the picture sits centred on it, so its background
    # carries the same gradient for the rows it covers.
    width, height = 84, 107
    face = vertical_gradient((193, 216, 237), (240, 244, 247), 115)
    canvas = Canvas(width, height, (0, 0, 0))
    for y in range(height):
        canvas.pixels[y] = [face[y + 4]] * width
    drive(canvas, 12, 6, 60, source_colour, source, (255, 255, 255))
    canvas.shape(lambda x, y: 38 <= x <= 46 and 40 <= y <= 52, (60, 110, 170))
    canvas.shape(lambda x, y: 52 <= y <= 60 and abs(x - 42) <= (60 - y) * 1.2, (60, 110, 170))
    drive(canvas, 12, 64, 60, target_colour, target, (255, 255, 255))
    canvas.write_bmp(name)


def main():
    # 129: the product mark, a disk with a turning arrow, 64 x 64.
    mark = Canvas(64, 64, GREEN)
    mark.shape(disc(32, 32, 30), (44, 92, 150))
    mark.shape(disc(32, 32, 27), (92, 150, 206))
    mark.shape(ring(32, 32, 19, 13), (255, 255, 255))
    mark.shape(lambda x, y: 28 <= x <= 36 and y <= 32, (92, 150, 206))
    # The gap's right end carries an arrow head pointing back into the gap.
    mark.shape(lambda x, y: 36 <= x <= 45 and abs(y - 16) <= (x - 36) * 0.9, (255, 255, 255))
    mark.shape(disc(32, 32, 5), (255, 255, 255))
    mark.write_bmp("home-title.bmp")

    # 130: the product name, centred in the band.
    name = "VUZAZEDUVU"
    banner = Canvas(text_width(name, 4) + 4, 32, GREEN)
    banner.text(3, 3, name, 4, (150, 170, 190))  # a soft shadow
    banner.text(1, 1, name, 4, (30, 64, 110))
    banner.write_bmp("home-banner.bmp")

    # 131: the caption above the two direction buttons.
    words = "CHOOSE A DIRECTION"
    choose = Canvas(text_width(words, 2) + 2, 16, GREEN)
    choose.text(1, 1, words, 2, (58, 65, 68))
    choose.write_bmp("home-choose.bmp")

    # 132 and 133: the two directions.
    direction_button("to-fat32.bmp", "NTFS", "FAT32", (52, 96, 160), (196, 120, 40))
    direction_button("to-ntfs.bmp", "FAT32", "NTFS", (196, 120, 40), (52, 96, 160))

    # 134: the conversion page's icon, drawn pixel by pixel: an NTFS disk
    # (blue), an arrow, a FAT32 disk (orange).
    rows = [
        "................",
        ".bbbbbb.........",
        ".bBBBBb.........",
        ".bBBBBb.........",
        ".bbbbbb.........",
        "...kk...........",
        "...kk...........",
        "...kk....k......",
        "...kk....kk.....",
        "...kkkkkkkkk....",
        "...kkkkkkkkkk...",
        ".........kk.....",
        ".........k.ooooo",
        "...........oOOOo",
        "...........oOOOo",
        "...........ooooo",
    ]
    palette = {".": GREEN, "b": (44, 80, 140), "B": (92, 150, 206), "k": (40, 40, 40),
               "o": (150, 90, 30), "O": (226, 150, 60)}
    icon = Canvas(16, 16, GREEN)
    for y, row in enumerate(rows):
        assert len(row) == 16
        for x, key in enumerate(row):
            icon.put(x, y, palette[key])
    icon.write_bmp("page-icon.bmp")

if __name__ == "__main__":
    main()
