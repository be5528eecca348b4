#!/bin/bash
# to-ntfs-smoke.sh CLI: the command line converts FAT32 fixture volumes to
# NTFS and back, checked with tools written elsewhere.
#
# For each volume: `CLI convert --to ntfs --dry-run` (exit 0, image
# unchanged), the question on a terminal answered no (exit 1, unchanged),
# `CLI convert --to ntfs --yes` (exit 0, the outcome line), then
# `ntfsfix -n` passes, The Sleuth Kit's `fls -r` lists every path `CLI tree`
# lists in the original (that reader is checked against mtools and The Sleuth
# Kit elsewhere; mtools cuts names beyond the BMP and The Sleuth Kit long FAT
# names) and `icat` gives each file's bytes as `icat` read them from the
# FAT32 original, a second `convert --to ntfs` is refused as already NTFS,
# and `CLI undo TARGET` gives back the original image's SHA-256.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 CLI" >&2; exit 2; }
source "$(dirname "$0")/../support/private-var-log.sh"
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
for tool in xz fls icat ntfsfix awk sha256sum; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
failed=0
fail() { echo "FAIL $*"; failed=1; }
digest() { sha256sum < "$1" | cut -d' ' -f1; }

for name in mixed lastsector; do
    image=$work/$name.img
    xz -dc "$root/tests/fat32/volumes/$name/volume.img.xz" > "$image"
    before=$(digest "$image")
    "$cli" tree "$image" | cut -f1 | sed 's|^|/|' | sort > "$work/fat.paths"
    fls -r -p -u "$image" > "$work/fat.fls" || fail "$name: fls -r of the FAT32 original"
    cp "$image" "$work/original.img"
    "$cli" convert --to ntfs --dry-run --log "$work/log" "$image" > "$work/out" 2>&1 ||
        fail "$name: dry run: $(cat "$work/out")"
    [ "$(digest "$image")" = "$before" ] || fail "$name: the dry run changed the image"

    # Asked on a terminal and answered no: nothing written.
    python3 "$root/tests/cli/pty-run.py" --answer n -- "$cli" convert --to ntfs --log "$work/log" "$image" \
        > "$work/shown" && fail "$name: answered no, yet exit 0"
    grep -qF "Convert '$image' to NTFS in place? It keeps its undo data in the volume: 'vuzazeduvu undo $image' puts it back until the NTFS volume is written to. [y/N]" \
        "$work/shown" || fail "$name: the question: $(cat "$work/shown")"
    grep -q $'^Convert FAT32 to NTFS' "$work/shown" && grep -q "Volume Label:.$(echo "$name" | tr a-z A-Z)" "$work/shown" ||
        fail "$name: the details before the question: $(cat "$work/shown")"
    [ "$(digest "$image")" = "$before" ] || fail "$name: answering no changed the image"
    "$cli" convert --to ntfs --yes --log "$work/log" "$image" > "$work/out" 2>&1 ||
        fail "$name: convert: $(cat "$work/out")"
    grep -q "^Converted '$image' to NTFS in " "$work/out" || fail "$name: no outcome line: $(cat "$work/out")"
    ntfsfix -n "$image" > "$work/fix" 2>&1 || fail "$name: ntfsfix -n: $(cat "$work/fix")"
    fls -r -p "$image" > "$work/fls" || fail "$name: fls -r"
    compared=0
    cut -f2- "$work/fls" | sed 's|^|/|' | grep -v '^/\$' | grep -vx '/vuzazeduvu-undo.bin' | sort > "$work/ntfs.paths"
    diff "$work/fat.paths" "$work/ntfs.paths" > "$work/diff" || fail "$name: paths differ: $(cat "$work/diff")"
    grep -q $'\tvuzazeduvu-undo.bin$' "$work/fls" || fail "$name: no vuzazeduvu-undo.bin in the root"
    # The same bytes, through The Sleuth Kit on both sides, for every file
    # both listings name alike.
    while IFS=$'\t' read -r kind path; do
        [[ $kind == r/r* ]] || continue
        inode=${kind#r/r }
        inode=${inode%:}
        fat=$(awk -F'\t' -v p="$path" '$2 == p && $1 ~ /^r\/r [0-9]/ { sub(/^r\/r /, "", $1); sub(/:$/, "", $1); print $1 }' "$work/fat.fls")
        [ -n "$fat" ] || continue
        cmp -s <(icat "$image" "$inode") <(icat "$work/original.img" "$fat") ||
            fail "$name: /$path differs from the FAT32 original's bytes"
        compared=$((compared + 1))
    done < "$work/fls"
    [ "$compared" -gt 0 ] || fail "$name: no file compared"
    echo "$name: $compared files alike"

    "$cli" convert --to ntfs --yes --log "$work/log" "$image" > "$work/out" 2>&1 &&
        fail "$name: a second conversion was not refused"
    grep -q "is already an NTFS volume" "$work/out" || fail "$name: second run: $(cat "$work/out")"
    "$cli" undo "$image" > "$work/out" 2>&1 || fail "$name: undo: $(cat "$work/out")"
    grep -q "is the FAT32 volume it was" "$work/out" || fail "$name: undo said: $(cat "$work/out")"
    [ "$(digest "$image")" = "$before" ] || fail "$name: undo did not give the original image back"
done
[ $failed -eq 0 ] && echo "to-ntfs smoke: all passed"
exit $failed
