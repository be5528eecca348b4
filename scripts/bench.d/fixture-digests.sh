#!/bin/bash
# fixture-digests.sh CLI: converts a fresh copy of every fixture volume that
# has an expected tree with the command line CLI and prints one line
# "name sha256" per converted image, or "name refused: message" for a volume
# it refuses (the reader's fixtures are too small for FAT32). Two builds that
# print the same lines write the same bytes; diff the lists before and after
# a change that must not alter the output. Exits 1 when a line is missing.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 CLI" >&2; exit 2; }
cli=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Times are written as local time: fix the zone so that lists compare. The
# undo data's file in the root gets the conversion's own time: the clock is
# frozen for it (faketime).
export TZ=EST5EDT LC_ALL=C.UTF-8
command -v faketime >/dev/null || { echo "$0: needs faketime (Debian package faketime)" >&2; exit 2; }
status=0
for tree in "$root"/tests/e2e/volumes/*/expected.tree \
            "$root"/tests/fat32/fixtures/*/expected.tree \
            "$root"/tests/fixtures/volumes/*/expected.tree; do
    dir=$(dirname "$tree")
    [ -f "$dir/volume.img.xz" ] || continue
    name=${dir#"$root"/tests/}
    image=$work/volume.img
    xz -dc "$dir/volume.img.xz" | cp --sparse=always /dev/stdin "$image" ||
        { echo "$name: cannot decompress"; status=1; continue; }
    if (cd "$work" && faketime -f '2026-06-01 12:00:00' "$cli" convert --yes --log "$work/convert.log" "$image") \
        >/dev/null 2>"$work/err"; then
        # The volume serial number comes from the clock: zeroed in the boot
        # sector and its backup (sector number at 0x32, in sectors of the size at 0x0B) before hashing.
        backup=$(od -An -tu2 -j50 -N2 "$image" | tr -d ' ')
        bytes=$(od -An -tu2 -j11 -N2 "$image" | tr -d ' ')
        for sector in 0 "$backup"; do
            printf '\0\0\0\0' | dd of="$image" bs=1 seek=$((sector * bytes + 0x43)) conv=notrunc status=none
        done
        echo "$name $(sha256sum < "$image" | cut -d' ' -f1)"
    else
        echo "$name refused: $(head -1 "$work/err" | sed "s|$image|IMAGE|g")"
    fi
    rm -f "$image"
done
exit $status
