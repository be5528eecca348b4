#!/usr/bin/env python3
"""Cuts a fuzz seed out of an NTFS volume image: the boot sector, every MFT
record in use (and records 0 to 15), the index blocks of every directory,
non-resident attribute lists, the $I30 bitmaps, $Bitmap's data, two
restart pages of $LogFile, and the data of compressed and sparse files (whole
compression units, up to DATA_BUDGET bytes a seed) so that LZNT1 streams and
holes reach the decompressor; no other file data, and of larger volumes only
the first 64 records in use after record 15, to keep seeds small enough to
mutate. The seed is the fuzz target's input format (tests/fuzz/FuzzEntry.h):
the volume's length in sectors, then (first sector, sector count, bytes)
pieces of consecutive non-zero sectors.

usage: cut-seed.py IMAGE SEED"""
import itertools
import struct
import sys

SECTOR = 512
ATTR_LIST, DATA, INDEX_ALLOC, BITMAP = 0x20, 0x80, 0xA0, 0xB0
BITMAP_RECORD = 6
LOGFILE_RECORD = 2
# The conversion reads the start of $LogFile (both restart pages, up to two
# pages of 64 KiB) to see whether the volume is clean. ntfs-3g leaves a log of
# 0xFF bytes, all of which that check reads; the seed holds instead the two
# 4 KiB restart pages of a log shut down cleanly, as Windows leaves it.
LOGFILE_HEAD = 128 * 1024
LOG_PAGE = 4096
LOG_USA_OFFSET, LOG_AREA_OFFSET = 0x28, 0x40
NO_CLIENT, LOG_VOLUME_CLEAN = 0xFFFF, 0x0002
ATTR_FLAGS_AT, UNIT_SHIFT_AT = 0x0C, 0x22
COMPRESSED, SPARSE = 0x0001, 0x8000
# File data kept a seed, in whole units of 16 clusters (a compression unit).
DATA_BUDGET = 24 * 1024
UNIT_CLUSTERS = 16
MAX_UNITS = 64
MAX_USER_RECORDS = 64


def fixed_up(buf, usa_offset, stride):
    buf = bytearray(buf)
    usn_at = struct.unpack_from('<H', buf, usa_offset)[0]
    for i in range(len(buf) // stride):
        end = (i + 1) * stride - 2
        buf[end:end + 2] = buf[usn_at + 2 * (i + 1):usn_at + 2 * (i + 2)]
    return bytes(buf)


def run_list(attr):
    """(vcn, lcn or None for a hole, length) of a non-resident attribute."""
    pos = struct.unpack_from('<H', attr, 0x20)[0]
    vcn = lcn = 0
    out = []
    while pos < len(attr) and attr[pos]:
        header = attr[pos]
        lsize, osize = header & 0x0F, header >> 4
        length = int.from_bytes(attr[pos + 1:pos + 1 + lsize], 'little')
        delta = int.from_bytes(attr[pos + 1 + lsize:pos + 1 + lsize + osize], 'little', signed=True)
        pos += 1 + lsize + osize
        if osize:
            lcn += delta
        out.append((vcn, lcn if osize else None, length))
        vcn += length
    return out


def runs(attr):
    """(lcn, length) of a non-resident attribute's run list; sparse runs left out."""
    return [(lcn, length) for _, lcn, length in run_list(attr) if lcn is not None]


def units(attr):
    """The clusters of each of the first MAX_UNITS units of 16 clusters."""
    out = {}
    for vcn, lcn, length in run_list(attr):
        if lcn is None:
            continue
        for i in range(min(length, max(0, MAX_UNITS * UNIT_CLUSTERS - vcn))):
            out.setdefault((vcn + i) // UNIT_CLUSTERS, []).append(lcn + i)
    return [out[k] for k in sorted(out)]


def restart_page(lsn):
    """A $LogFile restart page (RSTR) whose restart area has no client in use."""
    page = bytearray(LOG_PAGE)
    sectors = LOG_PAGE // SECTOR
    page[0:4] = b'RSTR'
    struct.pack_into('<HH', page, 4, LOG_USA_OFFSET, sectors + 1)
    struct.pack_into('<IIHHH', page, 0x10, LOG_PAGE, LOG_PAGE, LOG_AREA_OFFSET, 1, 1)
    struct.pack_into('<QHHHH', page, LOG_AREA_OFFSET, lsn, 1, NO_CLIENT, NO_CLIENT, LOG_VOLUME_CLEAN)
    # Update sequence 1 at the end of every sector; the array keeps the
    # sectors' own last bytes (zeros).
    struct.pack_into('<H', page, LOG_USA_OFFSET, 1)
    for i in range(sectors):
        struct.pack_into('<H', page, (i + 1) * SECTOR - 2, 1)
    return bytes(page)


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
    data_units = []
    log_at = None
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
                head = runs(attr)[:1]
                if head and head[0][1] * cluster >= 2 * LOG_PAGE:
                    log_at = head[0][0] * cluster
                    keep_bytes(log_at, 2 * LOG_PAGE)
            elif atype == DATA and not attr[9] and struct.unpack_from('<H', attr, ATTR_FLAGS_AT)[0] & (COMPRESSED | SPARSE):
                data_units.append(units(attr))
    # A unit of each file in turn, so that holes, raw units and LZNT1 streams
    # of several files all get in.
    data_bytes = 0
    for round_units in itertools.zip_longest(*data_units):
        for unit in round_units:
            stored = [lcn for lcn in unit or [] if image[lcn * cluster:(lcn + 1) * cluster] != bytes(cluster)]
            if data_bytes + len(stored) * cluster > DATA_BUDGET:
                continue
            data_bytes += len(stored) * cluster
            for lcn in stored:
                keep_bytes(lcn * cluster, cluster)
    image = bytearray(image)
    if log_at is not None and image[log_at:log_at + LOGFILE_HEAD].strip(b'\xff') == b'':
        image[log_at:log_at + 2 * LOG_PAGE] = restart_page(1) + restart_page(2)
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
