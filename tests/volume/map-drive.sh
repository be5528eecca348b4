#!/bin/bash
# map-drive.sh PREFIX LETTER IMAGE: makes IMAGE (8 MiB, sector n starting with
# "SECTOR n") the raw device behind drive LETTER in the Wine prefix.
set -euo pipefail
prefix=$1 letter=$2 image=$3
python3 - "$image" <<'PY'
import sys
with open(sys.argv[1], "wb") as image:
    for sector in range(16384):
        image.write(("SECTOR %08d" % sector).encode().ljust(512, b"\0"))
PY
# Make sure the prefix exists before adding to it.
WINEPREFIX=$prefix "$(dirname "$0")/../../scripts/wine-exec" cmd /c exit >/dev/null 2>&1 || true
mkdir -p "$prefix/dosdevices" "$prefix/drive-$letter"
ln -sfn "$image" "$prefix/dosdevices/$letter::"
ln -sfn "$prefix/drive-$letter" "$prefix/dosdevices/$letter:"
