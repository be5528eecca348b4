#!/bin/bash
# make-volume.sh IMAGE FILES: an NTFS volume of 4 KiB clusters with FILES small
# files in folders of 1000 and four 256 MiB files, every name in the Win32
# namespace (as Windows names files when it makes no short names).
set -euo pipefail
image=$1 files=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# Three times the room the MFT (1 KiB a file), the small files' clusters
# (4 KiB) and the big files take: ntfs2btrfs needs long free stretches for its
# chunks, and with less it gives up at 300,000 files ("Could not find enough
# space to create new chunk").
gib=$(( (3 * (files * 5 / 1000 + 1024) + 1023) / 1024 ))
((gib >= 4)) || gib=4
source "$here/scratch-mount.sh"
rm -f "$image" "$image.done"
truncate -s "${gib}G" "$image"
mkntfs -q -F -Q -s 512 -c 4096 -L BENCH "$image" >/dev/null 2>&1
ntfs-3g "$image" "$work/mnt" -o big_writes
python3 - "$work/mnt" "$files" <<'PY'
import os, sys
mnt, files = sys.argv[1], int(sys.argv[2])
# Sizes from 0 to 2999 bytes: about a fifth stay resident in their records,
# the rest take one cluster.
for i in range(files):
    folder = os.path.join(mnt, "Folder %04d" % (i // 1000))
    if i % 1000 == 0:
        os.mkdir(folder)
    with open(os.path.join(folder, "Document number %07d.txt" % i), "wb") as f:
        f.write((b"%07d " % i) * ((i * 7919) % 3000 // 8))
block = bytes(range(256)) * 4096
for i in range(4):
    with open(os.path.join(mnt, "Large file %d.bin" % i), "wb") as f:
        for _ in range(256):
            f.write(block)
PY
sync
umount "$work/mnt"
sleep 1
patched=$(python3 "$root/tests/fixtures/volumes/ntfs-patch.py" "$image" win32-names)
# Each name is patched twice: in the record and in its folder's index.
if ((patched < 2 * files)); then
  echo "make-volume.sh: only $patched names became Win32 names" >&2
  exit 1
fi
echo "$image: $files files, ${gib} GiB, $patched names patched"
