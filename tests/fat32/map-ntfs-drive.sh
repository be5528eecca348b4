#!/bin/bash
# map-ntfs-drive.sh PREFIX LETTER IMAGE VOLUME_XZ: unpacks an NTFS fixture
# volume into IMAGE (keeping IMAGE.orig for the check afterwards) and makes
# IMAGE the raw device behind drive LETTER in the Wine prefix.
set -euo pipefail
prefix=$1 letter=$2 image=$3 volume=$4
xz -dc "$volume" > "$image"
cp "$image" "$image.orig"
WINEPREFIX=$prefix "$(dirname "$0")/../../scripts/wine-exec" cmd /c exit >/dev/null 2>&1 || true
mkdir -p "$prefix/dosdevices" "$prefix/drive-$letter"
ln -sfn "$image" "$prefix/dosdevices/$letter::"
ln -sfn "$prefix/drive-$letter" "$prefix/dosdevices/$letter:"
