#!/bin/bash
# map-conversion-drives.sh PREFIX Q_IMAGE R_IMAGE S_IMAGE Q_VOLUME_XZ R_VOLUME_XZ:
# drive Q: gets a convertible NTFS volume, drive R: one the engine refuses,
# and drive S: another copy of Q:'s volume for the tests that put a
# conversion back (they start from S_IMAGE.orig each time).
set -euo pipefail
prefix=$1 q_image=$2 r_image=$3 s_image=$4 q_volume=$5 r_volume=$6
map=$(dirname "$0")/../fat32/map-ntfs-drive.sh
bash "$map" "$prefix" q "$q_image" "$q_volume"
bash "$map" "$prefix" r "$r_image" "$r_volume"
bash "$map" "$prefix" s "$s_image" "$q_volume"
sha256sum < "$r_image" > "$r_image.sha256"
