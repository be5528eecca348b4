#!/usr/bin/env python3
"""to-win32.py IMAGE: turns every POSIX-namespace name of the user's files on
an NTFS image into a Win32 name, in the file record's $FILE_NAME and in the
key of the directory index entry alike, as Windows names files when it makes
no short names. Record and index-block fixups stay valid. Prints the count.

Handles what small fixture volumes hold: resident $INDEX_ROOT, non-resident
$INDEX_ALLOCATION, no attribute lists."""
import struct, sys

POSIX, WIN32 = 0, 1
FIRST_USER_RECORD = 16

image = open(sys.argv[1], 'r+b')

def read(offset, length):
    image.seek(offset)
    return bytearray(image.read(length))

def write(offset, data):
    image.seek(offset)
    image.write(data)

boot = read(0, 512)
sector = struct.unpack_from('<H', boot, 0x0B)[0]
cluster = sector * boot[0x0D]
mft_lcn = struct.unpack_from('<Q', boot, 0x30)[0]

def size_field(value):
    value = value - 256 if value > 127 else value
    return 1 << -value if value < 0 else value * cluster

record_size = size_field(boot[0x40])
block_size = size_field(boot[0x44])

def unfix(buf):
    """Puts the sector tails back from the update sequence array."""
    usa, count = struct.unpack_from('<HH', buf, 4)
    usn = buf[usa:usa + 2]
    for i in range(1, count):
        end = i * sector - 2
        if buf[end:end + 2] != usn:
            sys.exit('bad fixup')
        buf[end:end + 2] = buf[usa + 2 * i:usa + 2 * i + 2]

def refix(buf):
    usa, count = struct.unpack_from('<HH', buf, 4)
    usn = buf[usa:usa + 2]
    for i in range(1, count):
        end = i * sector - 2
        buf[usa + 2 * i:usa + 2 * i + 2] = buf[end:end + 2]
        buf[end:end + 2] = usn

def runs(attr):
    """(lcn, length) of a non-resident attribute's runs."""
    pos = attr + struct.unpack_from('<H', rec, attr + 0x20)[0]
    lcn, out = 0, []
    while rec[pos]:
        header = rec[pos]
        nlen, noff = header & 15, header >> 4
        length = int.from_bytes(rec[pos + 1:pos + 1 + nlen], 'little')
        delta = int.from_bytes(rec[pos + 1 + nlen:pos + 1 + nlen + noff], 'little', signed=True)
        lcn += delta
        out.append((lcn, length))
        pos += 1 + nlen + noff
    return out

def patch_entries(buf, first, end):
    """Index entries from first to end: POSIX keys become Win32."""
    changed, pos = 0, first
    while pos < end:
        length, key_length, flags = struct.unpack_from('<HHI', buf, pos + 8)
        if flags & 2 or length == 0:
            break
        if key_length >= 0x42 and buf[pos + 0x10 + 0x41] == POSIX:
            buf[pos + 0x10 + 0x41] = WIN32
            changed += 1
        pos += length
    return changed

def attributes(rec):
    pos = struct.unpack_from('<H', rec, 0x14)[0]
    while pos + 8 <= len(rec):
        kind, length = struct.unpack_from('<II', rec, pos)
        if kind == 0xFFFFFFFF or length == 0:
            return
        yield kind, pos
        pos += length

# The $MFT's own runs, from record 0.
rec = read(mft_lcn * cluster, record_size)
unfix(rec)
mft_runs = []
for kind, attr in attributes(rec):
    if kind == 0x80:
        mft_runs = runs(attr)
mft_offsets = [lcn * cluster + i for lcn, length in mft_runs for i in range(0, length * cluster, record_size)]

changed = 0
for number, offset in enumerate(mft_offsets):
    if number < FIRST_USER_RECORD:
        continue
    rec = read(offset, record_size)
    if rec[:4] != b'FILE' or not struct.unpack_from('<H', rec, 0x16)[0] & 1:
        continue
    unfix(rec)
    dirty = 0
    for kind, attr in attributes(rec):
        if kind == 0x30 and rec[attr + 8] == 0:          # resident $FILE_NAME
            value = attr + struct.unpack_from('<H', rec, attr + 0x14)[0]
            if rec[value + 0x41] == POSIX:
                rec[value + 0x41] = WIN32
                dirty += 1
        elif kind == 0x90:                                # $INDEX_ROOT
            value = attr + struct.unpack_from('<H', rec, attr + 0x14)[0]
            node = value + 0x10
            first, used = struct.unpack_from('<II', rec, node)
            dirty += patch_entries(rec, node + first, node + used)
        elif kind == 0xA0:                                # $INDEX_ALLOCATION
            for lcn, length in runs(attr):
                for block in range(lcn * cluster, (lcn + length) * cluster, block_size):
                    buf = read(block, block_size)
                    if buf[:4] != b'INDX':
                        continue
                    unfix(buf)
                    first, used = struct.unpack_from('<II', buf, 0x18)
                    n = patch_entries(buf, 0x18 + first, 0x18 + used)
                    if n:
                        refix(buf)
                        write(block, buf)
                        changed += n
    if dirty:
        refix(rec)
        write(offset, rec)
        changed += dirty
print(changed)
