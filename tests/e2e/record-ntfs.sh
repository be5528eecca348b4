#!/bin/bash
# record-ntfs.sh IMAGE > MANIFEST: what a conversion of the NTFS image must
# give back, read only through The Sleuth Kit.
#
# The members are those of tsk-tree.sh (every allocated file and directory
# reachable from the root, each hard link under its own name, NTFS's own
# files and a hidden or system root "System Volume Information" left out).
# The manifest is tab-separated text:
#   label <tab> LABEL                       (first line; LABEL may be empty)
#   streams <tab> N                         (named streams of the members)
#   PATH <tab> d|f <tab> SIZE <tab> SHA256 <tab> DOSNAME <tab> FLAGS <tab> MTIME <tab> VALID
# PATH joins the long names with "/"; SIZE and SHA256 are those of the
# unnamed $DATA ("-" for a directory); DOSNAME is the DOS name paired with
# this entry's name, or "-" (when two names of one file in one folder pair
# with the same DOS name, only the first in index order keeps it); FLAGS are
# the $STANDARD_INFORMATION file attributes in hexadecimal; MTIME its
# modification time as an NTFS time (100 ns units since 1601, UTC); VALID the
# valid (initialized) length of the unnamed $DATA when it is below SIZE (NTFS
# reads zeros from there on), else "-". N counts every named $DATA stream of
# every member, once per name the member is listed under.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 IMAGE" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../fixtures/volumes/tsk-view.sh"
view_dir=$(mktemp -d)
trap 'rm -rf "$view_dir"' EXIT
image=$(tsk_view "$1" "$view_dir")
tree=$(bash "$here/../fixtures/volumes/tsk-tree.sh" "$image" 2>/dev/null)

python3 - "$image" "$tree" <<'PY'
import hashlib, re, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

image, tree = sys.argv[1], sys.argv[2]

def run(*args):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE).stdout

label, kind = '', ''
for line in run('fsstat', image).decode('utf-8', 'replace').splitlines():
    if line.startswith('Volume Name: '):
        label = line[len('Volume Name: '):]
    elif line.startswith('File System Type: '):
        kind = line[len('File System Type: '):]
if kind != 'NTFS':
    sys.exit('%s: not an NTFS volume (%s)' % (image, kind or 'unknown'))

items = [line.split('\t') for line in tree.splitlines() if line]

# A DOS name belongs to one name in its folder: the first in the index's order.
claimed = set()
for item in sorted(items, key=lambda i: (i[0].rpartition('/')[0], [ord(c) for c in i[0].rpartition('/')[2].upper()])):
    if item[1] != '-':
        key = (item[0].rpartition('/')[0], item[1].upper())
        if key in claimed:
            item[1] = '-'
        claimed.add(key)

# Valid lengths, read from the unnamed $DATA header of each record in $MFT
# (icat 0): one read for the whole volume. Fixups are checked and undone.
boot = open(image, 'rb').read(512)
sector = int.from_bytes(boot[0x0B:0x0D], 'little')
# Above 0x80 the sectors per cluster are 2^(256 - value) (clusters of 128 KiB
# and more on 512-byte sectors).
cluster = sector * (boot[0x0D] if boot[0x0D] <= 0x80 else 1 << (256 - boot[0x0D]))
per_record = boot[0x40] - 256 if boot[0x40] > 127 else boot[0x40]
record_size = 1 << -per_record if per_record < 0 else per_record * cluster
mft = run('icat', image, '0')

def valid_length(rec):
    """(data size, valid length) of the record's unnamed non-resident $DATA,
    or None when it has none in the record itself."""
    buf = bytearray(mft[int(rec) * record_size:(int(rec) + 1) * record_size])
    if buf[:4] != b'FILE':
        return None
    usa, count = int.from_bytes(buf[4:6], 'little'), int.from_bytes(buf[6:8], 'little')
    # The update sequence guards every 512 bytes, whatever the sector size.
    for i in range(1, count):
        end = i * 512 - 2
        if buf[end:end + 2] != buf[usa:usa + 2]:
            sys.exit('%s: record %s has a torn sector' % (image, rec))
        buf[end:end + 2] = buf[usa + 2 * i:usa + 2 * i + 2]
    pos = int.from_bytes(buf[0x14:0x16], 'little')
    while pos + 16 <= len(buf):
        atype, length = int.from_bytes(buf[pos:pos + 4], 'little'), int.from_bytes(buf[pos + 4:pos + 8], 'little')
        if atype == 0xFFFFFFFF or length == 0:
            return None
        if atype == 0x80 and buf[pos + 9] == 0 and buf[pos + 8] and int.from_bytes(buf[pos + 0x10:pos + 0x18], 'little') == 0:
            return (int.from_bytes(buf[pos + 0x30:pos + 0x38], 'little'),
                    int.from_bytes(buf[pos + 0x38:pos + 0x40], 'little'))
        pos += length
    return None

# Named streams as fls lists them: "r/r 83-128-4:<tab>PATH:STREAM", once per name.
paths = {item[0] for item in items}
streams = 0
for line in run('fls', '-r', '-p', '-u', image).decode('utf-8').splitlines():
    m = re.match(r'^\S/\S (?:\* )?\d+-128-\d+(?:\(realloc\))?:\t(.*):([^/:]+)$', line)
    if m and m.group(1) in paths:
        streams += 1

def record(item):
    path, dos, size, rec = item
    info = run('icat', image, '%s-16' % rec)        # raw $STANDARD_INFORMATION
    if len(info) < 0x24:
        sys.exit('%s: record %s has a short $STANDARD_INFORMATION' % (image, rec))
    mtime = int.from_bytes(info[0x08:0x10], 'little')
    flags = int.from_bytes(info[0x20:0x24], 'little')
    if size == 'dir':
        return '%s\td\t-\t-\t%s\t%08x\t%d\t-' % (path, dos, flags, mtime)
    sizes = valid_length(rec)
    valid = str(sizes[1]) if sizes and sizes[1] < sizes[0] else '-'
    data = run('icat', image, rec) if int(size) else b''
    if len(data) != int(size):
        sys.exit('%s: icat gave %d bytes of %s, not %s' % (image, len(data), path, size))
    return '%s\tf\t%s\t%s\t%s\t%08x\t%d\t%s' % (path, size, hashlib.sha256(data).hexdigest(),
                                                   dos, flags, mtime, valid)

with ThreadPoolExecutor(max_workers=4) as pool:
    lines = list(pool.map(record, items))
sys.stdout.write('label\t%s\n' % label)
sys.stdout.write('streams\t%d\n' % streams)
for line in lines:
    sys.stdout.write(line + '\n')
PY
