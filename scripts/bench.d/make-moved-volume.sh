#!/bin/bash
# make-moved-volume.sh IMAGE: an NTFS volume of 4 KiB clusters on which the
# conversion must put a lot of data into new clusters: a 1.5 GiB file with a
# second hard link (FAT32 gives the second link a copy of its own) and 1 GiB
# of text stored NTFS-compressed (FAT32 holds it decompressed), 2.5 GiB in
# all, beside 16 MiB of small files written first (ntfs-3g puts them past
# its MFT zone, not where the FAT area goes: they stay).
set -euo pipefail
image=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scratch-mount.sh"
rm -f "$image" "$image.done"
truncate -s 8G "$image"
mkntfs -q -F -Q -s 512 -c 4096 -L MOVED "$image" >/dev/null 2>&1
# ntfs-3g compresses new files of a folder marked compressed only with its
# compression option.
ntfs-3g "$image" "$work/mnt" -o big_writes,compression
mkdir "$work/mnt/Compressed"
# FILE_ATTRIBUTE_COMPRESSED (0x800), big-endian.
setfattr -n system.ntfs_attrib_be -v 0x00000800 "$work/mnt/Compressed"
python3 - "$work/mnt" <<'PY'
import os, random, sys
mnt = sys.argv[1]
mib = 1 << 20
# First: small files, at the lowest clusters ntfs-3g hands out.
os.mkdir(os.path.join(mnt, "Early"))
for i in range(64):
    with open(os.path.join(mnt, "Early", "early %02d.bin" % i), "wb") as f:
        f.write(bytes([i]) * (256 * 1024))
# Text that compresses about threefold: words drawn from a small vocabulary.
rng = random.Random(28)
words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))).encode()
         for _ in range(4000)]
chunk = b" ".join(rng.choice(words) for _ in range(2 * mib // 6))[:2 * mib]
for i in range(8):
    with open(os.path.join(mnt, "Compressed", "text %d.txt" % i), "wb") as f:
        for k in range(64):  # 128 MiB a file
            f.write(chunk[k:] + chunk[:k])
block = bytes(range(256)) * 4096
big = os.path.join(mnt, "Big file.bin")
with open(big, "wb") as f:
    for k in range(1536):
        f.write(block[k % 256:] + block[:k % 256])
os.link(big, os.path.join(mnt, "Big file (second link).bin"))
PY
sync
umount "$work/mnt"
sleep 1
echo "$image: 1.5 GiB file with two links, 1 GiB compressed text, 16 MiB of small files"
