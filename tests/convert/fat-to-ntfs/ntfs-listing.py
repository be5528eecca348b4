#!/usr/bin/python3
"""ntfs-listing.py list IMAGE OUT.tsv: every item of an NTFS volume as an
ntfs-3g read-only mount shows it (kind, path, size, SHA-256, DOS name,
attributes, creation, modification and access FILETIMEs), the undo file left
out.
ntfs-listing.py compare BEFORE.tsv AFTER.tsv: the items of a volume taken
through FAT32 and back must keep what FAT32 can hold: every path, byte, DOS
name and the read-only, hidden, system and archive attributes; creation and
modification times to FAT's 2 s (the conversion to FAT32 leaves the 10 ms
field of the creation time at 0), access time to its day (the date the time
falls on in this TZ). What FAT32 cannot hold is not compared:
finer times, the MFT change time, security descriptors, named streams and
other attributes. Exit 0 when equal, 1 with the differences (20 shown)."""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import time

UNDO_FILE = 'vuzazeduvu-undo.bin'
TICKS = 10_000_000
UNIX_EPOCH_TICKS = 11644473600 * TICKS


def list_volume(image, out_path):
    rows = []
    with tempfile.TemporaryDirectory() as mount_point:
        subprocess.run(['ntfs-3g', '-o', 'ro', image, mount_point], check=True)
        try:
            for folder, dirs, files in os.walk(mount_point):
                for name in dirs + files:
                    full = os.path.join(folder, name)
                    path = os.path.relpath(full, mount_point)
                    if path == UNDO_FILE:
                        continue
                    try:
                        dos = os.getxattr(full, 'system.ntfs_dos_name').decode()
                    except OSError:
                        dos = '-'
                    attributes = struct.unpack('<I', os.getxattr(full, 'system.ntfs_attrib'))[0] & 0x27
                    times = struct.unpack('<4Q', os.getxattr(full, 'system.ntfs_times'))[:3]
                    digest = '-'
                    if not os.path.isdir(full):
                        with open(full, 'rb') as data:
                            digest = hashlib.sha256(data.read()).hexdigest()
                    rows.append(['d' if os.path.isdir(full) else 'f', path, dos, '0x%02x' % attributes,
                                 digest] + [str(t) for t in times])
        finally:
            subprocess.run(['umount', mount_point], check=False)
    with open(out_path, 'w', encoding='utf-8') as out:
        for row in sorted(rows, key=lambda r: r[1]):
            out.write('\t'.join(row) + '\n')


def read_listing(path):
    with open(path, encoding='utf-8') as listed:
        return {fields[1]: fields for fields in (line.rstrip('\n').split('\t') for line in listed)}


def local_day(ticks):
    return time.localtime((ticks - UNIX_EPOCH_TICKS) // TICKS)[:3]


def compare(before_path, after_path):
    before, after = read_listing(before_path), read_listing(after_path)
    differences = []
    for path in sorted(set(before) | set(after)):
        if path not in after or path not in before:
            differences.append('%s: %s' % (path, 'lost' if path not in after else 'new'))
            continue
        old, new = before[path], after[path]
        for index, what in ((0, 'kind'), (2, 'DOS name'), (3, 'attributes'), (4, 'bytes (sha256)')):
            if old[index] != new[index]:
                differences.append('%s: %s %s, before %s' % (path, what, new[index], old[index]))
        created, modified, accessed = (int(t) for t in old[5:8])
        created2, modified2, accessed2 = (int(t) for t in new[5:8])
        if abs(created2 - created) >= 2 * TICKS:
            differences.append('%s: creation time moved by %+.3f s' % (path, (created2 - created) / TICKS))
        if abs(modified2 - modified) >= 2 * TICKS:
            differences.append('%s: modification time moved by %+.3f s' % (path, (modified2 - modified) / TICKS))
        if local_day(accessed2) != local_day(accessed):
            differences.append('%s: access date %s, before %s' % (path, local_day(accessed2), local_day(accessed)))
    for line in differences[:20]:
        print('FAIL:', line)
    print('%d items compared, %d differences' % (len(before), len(differences)))
    return 1 if differences else 0


if __name__ == '__main__':
    if len(sys.argv) == 4 and sys.argv[1] == 'list':
        list_volume(*sys.argv[2:4])
    elif len(sys.argv) == 4 and sys.argv[1] == 'compare':
        sys.exit(compare(*sys.argv[2:4]))
    else:
        sys.exit(__doc__)
