#!/usr/bin/env python3
"""Cuts a fuzz seed out of an NTFS volume image: the boot sector, every MFT
record in use (and records 0 to 15), the index blocks of every directory,
non-resident attribute lists, the $I30 bitmaps, $Bitmap's data and the head
of $LogFile, but no file data, and of larger volumes only the first 64 records in use after
record 15, to keep seeds small enough to mutate. The seed is the fuzz target's input format (tests/fuzz/FuzzEntry.h):
the volume's length in sectors, then (first sector, sector count, bytes)
pieces of consecutive non-zero sectors.

usage: cut-seed.py IMAGE SEED"""
import struct
import sys

SECTOR = 512
ATTR_LIST, DATA, INDEX_ALLOC, BITMAP = 0x20, 0x80, 0xA0, 0xB0
BITMAP_RECORD = 6
LOGFILE_RECORD = 2
# The conversion reads the start of $LogFile (both restart pages, up to two
# pages of 64 KiB) to see whether the volume is clean.
LOGFILE_HEAD = 128 * 1024
MAX_USER_RECORDS = 64


def fixed_up(buf, usa_offset, stride):
    buf = bytearray(buf)
    usn_at = struct.unpack_from('<H', buf, usa_offset)[0]
    for i in range(len(buf) // stride):
        end = (i + 1) * stride - 2
        buf[end:end + 2] = buf[usn_at + 2 * (i + 1):usn_at + 2 * (i + 2)]
    return bytes(buf)


def runs(attr):
    """(lcn, length) of a non-resident attribute's run list; sparse runs left out."""
    pos = struct.unpack_from('<H', attr, 0x20)[0]
    lcn = 0
    out = []
    while pos < len(attr) and attr[pos]:
        header = attr[pos]
        lsize, osize = header & 0x0F, header >> 4
        length = int.from_bytes(attr[pos + 1:pos + 1 + lsize], 'little')
        delta = int.from_bytes(attr[pos + 1 + lsize:pos + 1 + lsize + osize], 'little', signed=True)
        pos += 1 + lsize + osize
        if osize:
            lcn += delta
            out.append((lcn, length))
    return out


def attributes(record):
    pos = struct.unpack_from('<H', record, 0x14)[0]
    while pos + 8 <= len(record):
        atype, length = struct.unpack_from('<II', record, pos)
        if atype == 0xFFFFFFFF or length < 0x18 or pos + length > len(record):
            return
        yield atype, record[pos:pos + length]
        pos += length


def main(image_path, seed_path):
    image = open(image_path, 'rb').read()
    bps, spc = struct.unpack_from('<HB', image, 0x0B)
    cluster = bps * spc
    mft_lcn = struct.unpack_from('<Q', image, 0x30)[0]
    per_record = struct.unpack_from('<b', image, 0x40)[0]
    record_size = per_record * cluster if per_record > 0 else 1 << -per_record
    wanted = {0}  # sector numbers

    def keep_bytes(offset, length):
        wanted.update(range(offset // SECTOR, (offset + length + SECTOR - 1) // SECTOR))

    def record_at(offset):
        return image[offset:offset + record_size]

    mft0 = fixed_up(record_at(mft_lcn * cluster), struct.unpack_from('<H', record_at(mft_lcn * cluster), 4)[0], bps)
    mft_runs = [r for t, a in attributes(mft0) if t == DATA and a[8] for r in runs(a)]
    record_offsets = []
    for lcn, length in mft_runs:
        for off in range(lcn * cluster, (lcn + length) * cluster, record_size):
            record_offsets.append(off)
    user_records = 0
    for number, off in enumerate(record_offsets):
        raw = record_at(off)
        if raw[:4] != b'FILE':
            continue
        flags = struct.unpack_from('<H', raw, 0x16)[0]
        if number >= 16 and not flags & 1:
            continue
        if number >= 16:
            user_records += 1
            if user_records > MAX_USER_RECORDS:
                break
        keep_bytes(off, record_size)
        record = fixed_up(raw, struct.unpack_from('<H', raw, 4)[0], bps)
        for atype, attr in attributes(record):
            if not attr[8]:
                continue
            if atype in (ATTR_LIST, INDEX_ALLOC, BITMAP) or (atype == DATA and number == BITMAP_RECORD):
                for lcn, length in runs(attr):
                    keep_bytes(lcn * cluster, length * cluster)
            elif atype == DATA and number == LOGFILE_RECORD:
                left = LOGFILE_HEAD
                for lcn, length in runs(attr):
                    take = min(left, length * cluster)
                    keep_bytes(lcn * cluster, take)
                    left -= take
                    if not left:
                        break
    sectors = len(image) // SECTOR
    out = bytearray(struct.pack('<I', sectors))
    piece = []
    for s in sorted(x for x in wanted if x < sectors) + [None]:
        data = image[s * SECTOR:(s + 1) * SECTOR] if s is not None else None
        if piece and (s is None or s != piece[-1] + 1 or data == bytes(SECTOR) or len(piece) == 0xFFFF):
            out += struct.pack('<IH', piece[0], len(piece))
            out += b''.join(image[x * SECTOR:(x + 1) * SECTOR] for x in piece)
            piece = []
        if s is not None and data != bytes(SECTOR):
            piece.append(s)
    open(seed_path, 'wb').write(out)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
