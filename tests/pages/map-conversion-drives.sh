#!/bin/bash
# map-conversion-drives.sh PREFIX Q_IMAGE R_IMAGE Q_VOLUME_XZ R_VOLUME_XZ:
# drive Q: gets a convertible NTFS volume, drive R: one the engine refuses.
set -euo pipefail
prefix=$1 q_image=$2 r_image=$3 q_volume=$4 r_volume=$5
map=$(dirname "$0")/../fat32/map-ntfs-drive.sh
bash "$map" "$prefix" q "$q_image" "$q_volume"
bash "$map" "$prefix" r "$r_image" "$r_volume"
sha256sum < "$r_image" > "$r_image.sha256"
