#!/bin/bash
# check-conversion-drives.sh Q_IMAGE R_IMAGE TREE: after the page's tests,
# drive Q:'s image is a sound FAT32 volume holding every file of the NTFS
# volume it was (fsck.fat, mtools, The Sleuth Kit), and the refused drive
# R:'s image is byte for byte what it was before.
set -euo pipefail
q_image=$1 r_image=$2 tree=$3
status=0
bash "$(dirname "$0")/../fat32/check-converted.sh" "$q_image" "$q_image.orig" "$tree" || status=1
if [ "$(sha256sum < "$r_image")" != "$(cat "$r_image.sha256")" ]; then
    echo "the refused volume's image changed"
    status=1
fi
exit $status
