#!/bin/bash
# make-twin.sh FAT_IMAGE MANIFEST TWIN: makes, without our converter, the
# NTFS volume a conversion of FAT_IMAGE must give (as check-ntfs.py judges
# it against MANIFEST, fat-manifest.py's of FAT_IMAGE): mkntfs on 96 MiB
# (the twin need not be the FAT32 volume's size), an ntfs-3g mount filled
# with the files mcopy takes out of FAT_IMAGE, their DOS names, attributes
# and times set through ntfs-3g's xattrs, then the serial ntfs-3g cannot
# set patched in (ntfs-twin.py). Needs root and FUSE.
. "$(dirname "$0")/lib.sh"
[ $# -eq 3 ] || { echo "usage: $0 FAT_IMAGE MANIFEST TWIN" >&2; exit 2; }
fat=$1 manifest=$2 twin=$3
twin_work=$(mktemp -d)
mount_point=$twin_work/mnt
mkdir "$mount_point" "$twin_work/copies"
cleanup() {
    mountpoint -q "$mount_point" && umount "$mount_point"
    rm -rf "$twin_work"
}
trap cleanup EXIT

mcopy -s -n -i "$fat" ::/ "$twin_work/copies"
label=$(sed -n '1s/.*label=\([^\t]*\).*/\1/p' "$manifest")
serial=$(sed -n '1s/.*serial=\([0-9A-F]*\).*/\1/p' "$manifest")
rm -f "$twin"
truncate -s 96M "$twin"
mkntfs -F -f -q -L "$label" "$twin" >/dev/null 2>&1
ntfs-3g "$twin" "$mount_point"
"$F2N_PYTHON" "$F2N_HERE/ntfs-twin.py" fill "$mount_point" "$manifest" "$twin_work/copies"
umount "$mount_point"
"$F2N_PYTHON" "$F2N_HERE/ntfs-twin.py" patch "$twin" /dev/null "$serial"
