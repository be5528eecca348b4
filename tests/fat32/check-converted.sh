#!/bin/bash
# check-converted.sh IMAGE ORIGINAL TREE: checks a volume converted to FAT32
# against the NTFS image it was made from, with dosfstools, mtools and The
# Sleuth Kit: fsck.fat finds nothing but the two notes the converter causes on
# purpose (label only in the root directory; FSInfo sector without
# signatures), and every file of TREE (a tsk-tree.sh listing of ORIGINAL)
# reads back through mtools with the bytes icat gives from ORIGINAL.
set -euo pipefail
image=$1 original=$2 tree=$3
export MTOOLS_SKIP_CHECK=1

unexpected=$(fsck.fat -n "$image" 2>&1 | grep -v -E \
    -e '^fsck\.fat [0-9]' \
    -e '^FSINFO sector has bad magic number\(s\):$' \
    -e '^  Offset [0-9]+: 0x00000000 != expected 0x[0-9a-f]{8}$' \
    -e '^  Auto-correcting it\.$' \
    -e '^Free cluster summary uninitialized \(should be [0-9]+\)$' \
    -e "^There is no label in boot sector, but there is volume label '.*' stored in root directory$" \
    -e '^  Auto-copying volume label from root directory to boot sector\.$' \
    -e '^Leaving filesystem unchanged\.$' \
    -e ': [0-9]+ files, [0-9]+/[0-9]+ clusters$' \
    -e '^$' || true)
if [ -n "$unexpected" ]; then
    echo "fsck.fat reports:"
    echo "$unexpected"
    exit 1
fi

failures=0
files=0
while IFS=$'\t' read -r path dos size record; do
    [ "$size" = dir ] && continue
    files=$((files + 1))
    if ! cmp -s <(icat "$original" "$record") <(mcopy -n -i "$image" "::$path" -); then
        echo "differs: $path"
        failures=$((failures + 1))
    fi
done < "$tree"
listed=$(mdir -/ -b -i "$image" :: | grep -c -v '/$' || true)
echo "$files files compared, $failures differ; mdir lists $listed files"
[ "$failures" = 0 ] && [ "$listed" = "$files" ]
