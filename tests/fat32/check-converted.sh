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

notes=$(dirname "$0")/../support/fsck-notes.ere
unexpected=$(fsck.fat -n "$image" 2>&1 | grep -v -E -f "$notes" || true)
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
