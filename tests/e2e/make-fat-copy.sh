#!/bin/bash
# make-fat-copy.sh NTFS_IMAGE MANIFEST FAT_IMAGE: builds, with mkfs.fat and
# mtools alone, the FAT32 volume a faithful conversion would give: the
# manifest's members copied out of the NTFS image with icat, their times,
# attributes and label, the boot sector's label reset to "NO NAME" and the
# FSInfo sector without signatures. Used to show that verify-fat.sh accepts a
# faithful volume and rejects damaged ones, without our converter.
#
# mtools makes its own short names; run it where they agree with the DOS
# names (no name needs a code-page character in its short name).
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 NTFS_IMAGE MANIFEST FAT_IMAGE" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C.UTF-8

exec python3 - "$1" "$2" "$3" "$here" <<'PY'
import os, subprocess, sys, tempfile, time

ntfs, manifest, fat, here = sys.argv[1:5]

def run(*args, **kw):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, **kw)

records = {}
tree = subprocess.run(['bash', os.path.join(here, '../fixtures/volumes/tsk-tree.sh'), ntfs],
                      check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
for line in tree.decode('utf-8').splitlines():
    path, _, _, rec = line.split('\t')
    records[path] = rec

label, items = '', []
with open(manifest, encoding='utf-8') as f:
    for line in f:
        fields = line.rstrip('\n').split('\t')
        if fields[0] == 'label':
            label = fields[1]
        elif fields[0] != 'streams':
            items.append(fields)

if os.path.exists(fat):
    os.unlink(fat)
with open(fat, 'wb') as f:
    f.truncate(64 << 20)                    # 512-byte clusters: ~130,000 of them
run('mkfs.fat', '-F', '32', '-s', '1', *(['-n', label[:11]] if label else []), fat)

def unix(ntfs_time):
    return (int(ntfs_time) - 116444736000000000) / 1e7

def at(seconds, *args):
    stamp = time.strftime('%Y-%m-%d %H:%M:%S', time.localtime(seconds))
    run('faketime', '-f', '@' + stamp, *args)

with tempfile.TemporaryDirectory() as stage:
    # Parents before children: sorted paths list a directory before its members.
    for path, kind, size, digest, dos, flags, mtime, valid in sorted(items):
        target = '::/' + path
        if kind == 'd':
            at(unix(mtime), 'mmd', '-i', fat, target)
        else:
            local = os.path.join(stage, 'file')
            with open(local, 'wb') as out:
                if int(size):
                    subprocess.run(['icat', ntfs, records[path]], check=True, stdout=out)
            os.utime(local, (unix(mtime), unix(mtime)))
            run('mcopy', '-m', '-i', fat, local, target)
        flags = int(flags, 16)
        run('mattrib', '-i', fat, '+a' if flags & 0x20 else '-a', '+r' if flags & 1 else '-r',
            '+h' if flags & 2 else '-h', '+s' if flags & 4 else '-s', target)

# What the converter writes on purpose: "NO NAME" in the boot sector and its
# backup, and an FSInfo sector of zeros.
with open(fat, 'r+b') as f:
    for sector in (0, 6):
        f.seek(sector * 512 + 0x47)
        f.write(b'NO NAME    ')
    f.seek(512)
    f.write(bytes(512))
PY
