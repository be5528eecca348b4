#!/bin/bash
# map-volume-drives.sh PREFIX WORKDIR NTFS_XZ: drives for the volume list
# tests in the Wine prefix, each a raw image behind "x::" and an empty folder
# behind "x:":
#   N: the NTFS fixture volume
#   F: a FAT32 volume labelled PAGESFAT
#   U: a FAT16 volume without a label
set -euo pipefail
prefix=$1 work=$2 ntfs=$3
rm -rf "$work"
mkdir -p "$work"
xz -dc "$ntfs" > "$work/ntfs.img"
mkfs.fat -F 32 -s 1 -n PAGESFAT -C "$work/fat32.img" 40960 >/dev/null
mkfs.fat -F 16 -s 1 -C "$work/fat16.img" 8192 >/dev/null
WINEPREFIX=$prefix "$(dirname "$0")/../../scripts/wine-exec" cmd /c exit >/dev/null 2>&1 || true
map() {
  local letter=$1 image=$2
  mkdir -p "$work/mount-$letter"
  ln -sfn "$image" "$prefix/dosdevices/$letter::"
  ln -sfn "$work/mount-$letter" "$prefix/dosdevices/$letter:"
}
map n "$work/ntfs.img"
map f "$work/fat32.img"
map u "$work/fat16.img"
# Wine's mount manager takes up the drive links when the prefix's server
# starts; wait until the running one has gone so that the tests see the
# drives the same way every time.
WINEPREFIX=$prefix wineserver -w
