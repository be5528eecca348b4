#!/usr/bin/env python3
"""Cuts a fuzz seed of the FAT32 reader out of a FAT32 volume image: its
length in sectors, then every run of consecutive non-zero 512-byte sectors
as a (first sector, sector count, bytes) piece, the fuzz target's input
format (tests/fuzz/FuzzEntry.h). A volume filled by mtools holds little but
its reserved area, the FATs and a few clusters, so the seed stays small.

usage: cut-fat-seed.py IMAGE SEED"""
import struct
import sys

SECTOR = 512
MAX_PIECE = 0xFFFF


def main(image_path, seed_path):
    with open(image_path, "rb") as image:
        data = image.read()
    sectors = len(data) // SECTOR
    out = bytearray(struct.pack("<I", sectors))
    zero = bytes(SECTOR)
    sector = 0
    while sector < sectors:
        if data[sector * SECTOR:(sector + 1) * SECTOR] == zero:
            sector += 1
            continue
        first = sector
        while (sector < sectors and sector - first < MAX_PIECE and
               data[sector * SECTOR:(sector + 1) * SECTOR] != zero):
            sector += 1
        out += struct.pack("<IH", first, sector - first) + data[first * SECTOR:sector * SECTOR]
    with open(seed_path, "wb") as seed:
        seed.write(out)


if __name__ == "__main__":
    main(*sys.argv[1:])
