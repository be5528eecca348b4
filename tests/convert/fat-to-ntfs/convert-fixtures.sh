#!/bin/bash
# convert-fixtures.sh CLI: converts each FAT32 fixture volume (those of
# tests/fat32/volumes, and times/ whose creation and access fields differ
# from the modification time or are no date) to NTFS with the command line
# and judges the result with tools written elsewhere:
#   the dry run changes no byte;
#   convert --to ntfs --yes, then check-ntfs.py --in-place against the
#   mtools manifest of the original (ntfs-3g, The Sleuth Kit, libfsntfs,
#   ntfsfix -n; every file's bytes where FAT32 kept them);
#   undo gives back the original, bit for bit (SHA-256).
# Skipped (77) until the command line converts to NTFS, or without the tools.
. "$(dirname "$0")/lib.sh"
begin_with_cli "$@"

for fixture in "$F2N_SOURCE"/tests/fat32/volumes/{mixed,clusters64k,sectors4k,misaligned,folder20k} "$F2N_HERE/times"; do
    name=$(basename "$fixture")
    image=$work/$name.img
    unpack_fat "$fixture" "$image"
    manifest "$image" "$work/$name.tsv"
    original=$(content_digest "$image")
    echo "== $name"
    if ! "$cli" convert --to ntfs --dry-run "$image" >"$work/$name.dry" 2>&1; then
        echo "FAIL $name: the dry run refuses:"
        cat "$work/$name.dry"
        failed=1
        continue
    fi
    [ "$(content_digest "$image")" = "$original" ] || { echo "FAIL $name: the dry run wrote"; failed=1; }
    if ! "$cli" convert --to ntfs --yes --log "$work/log" "$image" >"$work/$name.out" 2>&1; then
        echo "FAIL $name: the conversion fails:"
        cat "$work/$name.out"
        failed=1
        continue
    fi
    check_ntfs --in-place "$image" "$work/$name.tsv" || failed=1
    if ! "$cli" undo "$image" >"$work/$name.undo" 2>&1; then
        echo "FAIL $name: undo fails:"
        cat "$work/$name.undo"
        failed=1
    elif [ "$(content_digest "$image")" != "$original" ]; then
        echo "FAIL $name: undo does not give back the original bit for bit"
        failed=1
    fi
    rm -f "$image"
done
exit $failed
