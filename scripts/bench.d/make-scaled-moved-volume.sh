#!/bin/bash
# make-scaled-moved-volume.sh IMAGE GIB: an NTFS volume of 4 KiB clusters on
# which the conversion puts GIB GiB of data into new clusters: an eighth of it
# as the copies that further hard links get (files of at most 2 GiB with two
# links each), the rest as NTFS-compressed files of 1 GiB that FAT32 holds
# decompressed. Every 64 KiB compression unit repeats a 16-byte pattern that
# names the unit, so that it takes one cluster on the volume: the image
# stays small (about a sixth of GIB) while the converted copy grows by GIB.
# No cluster of the data is zeros. For moved-scale.sh.
set -euo pipefail
[[ $# -eq 2 && $2 =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 IMAGE GIB" >&2; exit 2; }
image=$1 gib=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scratch-mount.sh"
rm -f "$image" "$image.done"
# The moved data, its sources, and room for the rest.
truncate -s $((gib * 5 / 4 + 1))G "$image"
mkntfs -q -F -Q -s 512 -c 4096 -L SCALED "$image" >/dev/null 2>&1
ntfs-3g "$image" "$work/mnt" -o big_writes,compression
mkdir "$work/mnt/Compressed"
# FILE_ATTRIBUTE_COMPRESSED (0x800), big-endian.
setfattr -n system.ntfs_attrib_be -v 0x00000800 "$work/mnt/Compressed"
python3 - "$work/mnt" "$gib" <<'PY'
import os, struct, sys
mnt, gib = sys.argv[1], int(sys.argv[2])
mib = 1 << 20
total = gib * 1024 * mib
linked = total // 8


def write_units(path, size, first):
    # Unit k of the whole data set: a 16-byte pattern naming it, 4096 times;
    # written 2 MiB at a time, so that ntfs-3g compresses whole units as they
    # come and leaves no uncompressed copy in clusters it frees.
    last = first + size // 65536
    with open(path, "wb") as f:
        for k in range(first, last, 32):
            f.write(b"".join((struct.pack("<Q", u + 1) + b"VZ-scale") * 4096 for u in range(k, min(k + 32, last))))
    return last


unit = 0
done = 0
while done < linked:
    size = min(2048 * mib, linked - done)
    name = os.path.join(mnt, "linked %02d.bin" % (done // (2048 * mib)))
    unit = write_units(name, size, unit)
    os.link(name, name[:-4] + " (second link).bin")
    done += size
left = total - linked
index = 0
while left > 0:
    size = min(1024 * mib, left)
    unit = write_units(os.path.join(mnt, "Compressed", "part %02d.bin" % index), size, unit)
    left -= size
    index += 1
PY
sync
umount "$work/mnt"
sleep 1
# ntfs-3g leaves the uncompressed bytes of some units in the clusters it
# frees once it has compressed them. The undo data kept in the volume puts
# back every sector NTFS uses and the free ones that held zeros, so the free
# clusters are made holes (zeros) here: `undo` then gives the image back to
# the last bit, which moved-scale.py checks.
ntfscat "$image" '$Bitmap' | python3 -c '
import subprocess, sys
bitmap, image = sys.stdin.buffer.read(), sys.argv[1]
cluster, clusters = 0, len(bitmap) * 8
while cluster < clusters:
    if bitmap[cluster >> 3] >> (cluster & 7) & 1:
        cluster += 1
        continue
    first = cluster
    while cluster < clusters and not bitmap[cluster >> 3] >> (cluster & 7) & 1:
        cluster += 1
    subprocess.run(["fallocate", "--punch-hole", "--offset", str(first * 4096), "--length",
                    str((cluster - first) * 4096), image], check=True)
' "$image"
echo "$image: $gib GiB to move (an eighth of it link copies, the rest decompressed)"
