#!/bin/bash
# Compressed files whose data, decompressed, needs more clusters than the
# volume has free: refused with the space message, before anything is
# written. Text compresses to about a tenth, so 96 MiB of it fit in a 64 MiB
# volume.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

VZ_MOUNT_OPTS=compression
vz_begin 64M 512 -L TOOLARGE

vz_file "plain.txt" 3000 PLAIN.TXT
vz_dir Packed PACKED
setfattr -n system.ntfs_attrib_be -v 0x00000800 "$VZ_MNT/Packed"
for i in $(seq -w 1 12); do
    vz_file "Packed/text $i.txt" $((8 << 20)) "TEXT$i.TXT"
done
df -k "$VZ_MNT" | tail -1
echo "The free space that convert to fat is too few." > "$VZ_CASE_DIR/expected.refusal"

vz_finish
