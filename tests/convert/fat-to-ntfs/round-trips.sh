#!/bin/bash
# round-trips.sh CLI: conversions there and back with the command line,
# both without undo data (so that neither volume carries the other's file).
#   NTFS -> FAT32 -> NTFS on the demo volume (long names with DOS names, 8.3
#   names, fragmented, resident and empty files): the FAT32 volume passes
#   fsck.fat -n (but for the notes that conversion causes); the NTFS result
#   passes check-ntfs.py --in-place against the mtools manifest of that FAT32
#   volume, and against the original, as ntfs-3g shows both, keeps every
#   path, byte, DOS name, attribute and time FAT32 can hold
#   (ntfs-listing.py compare says what it cannot).
#   FAT32 -> NTFS -> FAT32 on the mixed fixture: the NTFS step passes
#   check-ntfs.py --in-place; fsck.fat -n passes, and the mtools manifest is
#   the original's but for how a name is kept (a long name or the case flags
#   of an 8.3 name: the same name either way), the serial number and where
#   the files lie.
# Skipped (77) until the command line converts to NTFS, or without the tools.
. "$(dirname "$0")/lib.sh"
begin_with_cli "$@"
listing() { "$F2N_PYTHON" "$F2N_HERE/ntfs-listing.py" "$@"; }
convert() {
    local image=$1
    shift
    "$cli" convert "$@" --yes --no-undo --log "$work/log" "$image" >"$work/out" 2>&1 || {
        echo "FAIL: convert $* refuses or fails:"
        cat "$work/out"
        exit 1
    }
}
# fsck.fat -n finds nothing but the notes the conversion to FAT32 causes on
# purpose (tests/support/fsck-notes.ere).
fsck_clean() {
    local unexpected
    unexpected=$(fsck.fat -n "$1" 2>&1 | grep -v -E -f "$F2N_SOURCE/tests/support/fsck-notes.ere" || true)
    [ -z "$unexpected" ] || { echo "FAIL $2: fsck.fat -n reports:"; echo "$unexpected"; failed=1; }
}

echo "== NTFS -> FAT32 -> NTFS (demo)"
image=$work/demo.img
xz -dc "$F2N_SOURCE/tests/e2e/volumes/demo/volume.img.xz" >"$image"
listing list "$image" "$work/before.tsv"
convert "$image"
fsck_clean "$image" "the FAT32 step"
manifest "$image" "$work/fat.tsv"
convert "$image" --to ntfs
check_ntfs --in-place "$image" "$work/fat.tsv" || failed=1
listing list "$image" "$work/after.tsv"
listing compare "$work/before.tsv" "$work/after.tsv" || failed=1

echo "== FAT32 -> NTFS -> FAT32 (mixed)"
image=$work/mixed.img
unpack_fat "$F2N_SOURCE/tests/fat32/volumes/mixed" "$image"
manifest "$image" "$work/before.tsv"
convert "$image" --to ntfs
check_ntfs --in-place "$image" "$work/before.tsv" || failed=1
convert "$image"
fsck_clean "$image" "the way back"
manifest "$image" "$work/after.tsv"
# Columns 4 and 5 (has a long name, case flags) say how a name is kept and
# 12 where the bytes lie; of the first line only the label is compared (the
# serial is the conversion's).
kept() { sed '1s/\tserial=[^\t]*//' "$1" | cut -f1-3,6-11; }
if ! diff <(kept "$work/before.tsv") <(kept "$work/after.tsv") >"$work/diff.txt"; then
    echo "FAIL: the FAT32 volume came back different (< before, > after):"
    head -40 "$work/diff.txt"
    failed=1
fi
exit $failed
