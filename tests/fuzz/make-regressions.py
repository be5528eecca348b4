#!/usr/bin/env python3
"""Writes the hand-made regression inputs of tests/fuzz/regressions: each is
the e2e demo volume's seed with one damage of a class the reader must refuse
(or bound) instead of crashing, hanging or writing half a volume; and one
sound volume whose file data lies where FAT32's system area goes, which no
fixture volume has, so that the moves of that data are replayed too.

usage: make-regressions.py (from anywhere; writes next to itself)"""
import os
import struct

import ntfs_patch as n

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = os.path.join(HERE, 'seeds', 'e2e-demo')
OUT = os.path.join(HERE, 'regressions')

README, NOTES, SPACES, PHOTOS, BEACH, REPORTS = 64, 65, 66, 68, 70, 75
ROOT = 5
BITMAP_FILE = 6


def volume():
    return n.Volume(SEED)


def patch_record(v, number, change):
    record = v.record(number)
    attrs = n.attributes(record)
    change(attrs)
    v.put_record(number, n.with_attributes(record, attrs))


def first(attrs, atype):
    return next(a for t, a in attrs if t == atype)


def set_type(number, old, new):
    def change(attrs):
        attr = first(attrs, old)
        struct.pack_into('<I', attr, 0, new)
    v = volume()
    patch_record(v, number, change)
    return v


def type_confusion():
    # A type that only shares its slot with a typed attribute.
    yield 'type-0x11-in-standard-information-slot', set_type(README, 0x10, 0x11)
    yield 'type-0x35-in-file-name-slot', set_type(NOTES, 0x30, 0x35)
    yield 'type-0x91-in-index-root-slot', set_type(PHOTOS, 0x90, 0x91)


def add_list(attrs, entries):
    attrs.insert(1, (0x20, n.resident(0x20, b''.join(entries))))


def resident_form():
    # A $FILE_NAME flagged non-resident, in a record whose attribute list
    # makes the extents of every slot be merged.
    v = volume()

    def change(attrs):
        first(attrs, 0x30)[8] = 1
        add_list(attrs, [n.list_entry(0x30, SPACES)])
    patch_record(v, SPACES, change)
    yield 'non-resident-file-name-merged', v


def list_cycle():
    # Two records whose lists name each other through type 0x21, which
    # selects the attribute-list slot.
    v = volume()
    patch_record(v, README, lambda attrs: add_list(attrs, [n.list_entry(0x21, NOTES)]))
    patch_record(v, NOTES, lambda attrs: add_list(attrs, [n.list_entry(0x21, README)]))
    yield 'attribute-lists-naming-each-other', v


def run_overflow():
    # 4000 clusters at LCN 2^63 - 1: LCN + length overflows.
    v = volume()
    clusters = 4000

    def change(attrs):
        data = first(attrs, 0x80)
        runs_at = n.le(data, 0x20, 2)
        run = bytes([0x82]) + struct.pack('<H', clusters) + struct.pack('<Q', 2**63 - 1) + b'\0'
        data[runs_at:] = run + bytes(-(runs_at + len(run)) % 8)
        struct.pack_into('<I', data, 4, len(data))
        struct.pack_into('<QQ', data, 0x10, 0, clusters - 1)
        struct.pack_into('<QQQ', data, 0x28, clusters * v.cluster, clusters * v.cluster, clusters * v.cluster)
    patch_record(v, README, change)
    yield 'run-lcn-near-2-63', v


def huge_sizes():
    # An index allocation whose size names 2^44 blocks.
    v = volume()
    patch_record(v, REPORTS, lambda attrs: struct.pack_into('<QQ', first(attrs, 0xA0), 0x28, 2**56, 2**56))
    yield 'index-allocation-of-2-44-blocks', v

    # A sector count and a $Bitmap far beyond the device: the bitmap gets a
    # sparse run of 2^32 clusters after its own, which reads as zeros.
    v = volume()
    struct.pack_into('<Q', v.image, 0x28, 2**40)
    v.write(0, v.image[:n.SECTOR])

    def change(attrs):
        data = first(attrs, 0x80)
        runs_at = n.le(data, 0x20, 2)
        end = runs_at
        while data[end]:
            end += 1 + (data[end] & 15) + (data[end] >> 4)
        sparse = bytes([0x05]) + struct.pack('<Q', 2**32)[:5] + b'\0'
        data[end:] = sparse + bytes(-(end + len(sparse)) % 8)
        struct.pack_into('<I', data, 4, len(data))
        last = n.le(data, 0x18, 8) + 2**32
        struct.pack_into('<Q', data, 0x18, last)
        struct.pack_into('<QQQ', data, 0x28, (last + 1) * v.cluster, (last + 1) * v.cluster, (last + 1) * v.cluster)
    patch_record(v, BITMAP_FILE, change)
    yield 'bitmap-and-sector-count-beyond-device', v


def key(name, parent, flags):
    value = bytearray(0x42)
    struct.pack_into('<Q', value, 0, parent)
    struct.pack_into('<I', value, 0x38, flags)
    value[0x40] = len(name)
    value[0x41] = 3
    return value + name.encode('utf-16-le')


def index_entry(record, sequence, key_bytes):
    entry = bytearray(0x10) + key_bytes
    entry += bytearray(-len(entry) % 8)
    struct.pack_into('<IHHHHB', entry, 0, record & 0xFFFFFFFF, record >> 32, sequence, len(entry), len(key_bytes), 0)
    return entry


def last_entry():
    entry = bytearray(0x10)
    struct.pack_into('<HHB', entry, 8, 0x10, 0, 2)
    return entry


def directory_fan():
    # Ten directories in a chain, each listing the next one seven times:
    # 7^10 paths to the last. The root's "Work" entry leads to the first.
    v = volume()
    levels, fan, first_record = 10, 7, 80
    template = v.record(PHOTOS)
    sequence = n.le(template, 0x10, 2)
    for level in range(levels):
        number = first_record + level
        record = bytearray(template)
        entries = b''
        if level + 1 < levels:
            entries = b''.join(index_entry(number + 1, sequence, key(chr(ord('A') + i), number, 0x10000000))
                               for i in range(fan))
        entries += last_entry()
        attrs = n.attributes(record)
        root = first(attrs, 0x90)
        value_at = n.le(root, 0x14, 2)
        value = bytearray(root[value_at:value_at + 0x20])
        struct.pack_into('<III', value, 0x10, 0x10, 0x10 + len(entries), 0x10 + len(entries))
        value[0x1C] = 0
        new_root = bytearray(root[:value_at]) + value + entries
        struct.pack_into('<I', new_root, 4, len(new_root))
        struct.pack_into('<I', new_root, 0x10, len(value) + len(entries))
        attrs[[t for t, _ in attrs].index(0x90)] = (0x90, new_root)
        attrs = [(t, a) for t, a in attrs if t != 0x50]  # room for the entries
        v.put_record(number, n.with_attributes(record, attrs))
    # The root's index block: its "Work" entry now names the first level.
    block_lcn = 16424
    block = v.image[block_lcn * v.cluster:][:4096]
    at = bytes(block).find('Work'.encode('utf-16-le'))
    entry_at = block_lcn * v.cluster + at - 0x42 - 0x10
    assert all((entry_at + k) % 512 < 510 for k in range(8)), 'record field on a sector end'
    v.write(entry_at, struct.pack('<IHH', first_record, 0, sequence))
    yield 'directory-reached-7-to-the-10-times', v


def set_single_run(v, number, lcn):
    """The record's $DATA moved, same length, to one run at lcn."""
    def change(attrs):
        data = first(attrs, 0x80)
        runs_at = n.le(data, 0x20, 2)
        run = bytes([0x22]) + struct.pack('<HH', n.le(data, 0x18, 8) + 1, lcn) + b'\0'
        data[runs_at:] = run + bytes(-(runs_at + len(run)) % 8)
        struct.pack_into('<I', data, 4, len(data))
    patch_record(v, number, change)


def system_area_data():
    # README.TXT wholly inside the future FATs, the beach photo from there
    # into the data area (the clusters were the $MFT's and are free to FAT32).
    v = volume()
    set_single_run(v, README, 100)
    set_single_run(v, BEACH, 2000)
    yield 'data-in-the-future-system-area', v


def tiny_sizes():
    for name, offset in (('file-records-of-2-bytes', 0x40), ('index-blocks-of-2-bytes', 0x44)):
        v = volume()
        v.image[offset] = 0xFF  # 2^1 bytes
        v.write(0, v.image[:n.SECTOR])
        yield name, v


def main():
    os.makedirs(OUT, exist_ok=True)
    for make in (type_confusion, resident_form, list_cycle, run_overflow, huge_sizes, directory_fan, tiny_sizes,
                 system_area_data):
        for name, v in make():
            v.save(os.path.join(OUT, name))
            print(name)


if __name__ == '__main__':
    main()
