#!/bin/bash
# big-volumes.sh CLI: volumes of terabytes, made at test time as sparse images
# by mkntfs (quick format) and never committed.
#   - 4 TiB of 4096-byte sectors and 64 KiB clusters: 67 million FAT32
#     clusters and FATs of 256 MiB each. It converts; fsck.fat -n reports
#     only the two notes of every conversion and counts the clusters, mtools
#     read the label, and undo puts back every byte (compared as the image's
#     non-zero blocks with their offsets, holes and zeros alike).
#   - the refusals at FAT32's limits, image unchanged: 2 TiB and 64 KiB of
#     512-byte sectors (2^32 sectors and more: "... 2TB"), 1 TiB and 2 GiB of
#     4 KiB clusters (more than 268,435,445 clusters: "... 1.000 TB with
#     4.000 KB cluster size").
# Needs a file system that holds sparse files of 4 TiB (ext4 does); skipped
# (exit 77) where it does not.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 CLI" >&2; exit 2; }
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
for tool in mkntfs fsck.fat mlabel python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

# The non-zero 1 MiB blocks of an image with their offsets, read only where
# the file has data: a digest that holes and written zeros give alike.
digest() {
    python3 - "$1" <<'PY'
import hashlib, os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
end = os.fstat(fd).st_size
block, offset, blocks = 1 << 20, 0, set()
while offset < end:
    try:
        offset = os.lseek(fd, offset, os.SEEK_DATA)
    except OSError:
        break
    stop = os.lseek(fd, offset, os.SEEK_HOLE)
    blocks.update(range(offset // block, (stop + block - 1) // block))
    offset = stop
h = hashlib.sha256()
for n in sorted(blocks):
    data = os.pread(fd, block, n * block)
    if data.count(0) != len(data):
        h.update(n.to_bytes(8, 'little') + data)
print(h.hexdigest())
PY
}

# make SIZE SECTOR CLUSTER: a fresh quick-formatted NTFS image.
make() {
    rm -f "$work/big.img"
    truncate -s "$1" "$work/big.img" 2>/dev/null &&
        mkntfs -f -q -F -T -s "$2" -c "$3" -L BIG "$work/big.img" >/dev/null 2>&1
}

if ! make 4T 4096 65536; then
    echo "SKIP: no sparse image of 4 TiB here"
    exit 77
fi
before=$(digest "$work/big.img")
if (cd "$work" && "$cli" convert --yes --log "$work/log" "$work/big.img") > "$work/out" 2>&1; then
    fsck=$(fsck.fat -n "$work/big.img" 2>&1)
    unexpected=$(grep -vE '^(fsck\.fat |FSINFO sector has bad magic|  Offset [0-9]+: |  Auto-correcting it\.|There is no label in boot sector, but there is volume label .BIG.|  Auto-copying volume label|Free cluster summary uninitialized|Leaving filesystem unchanged\.|$)' <<<"$fsck" |
        grep -v ': 2 files, ')
    [ -z "$unexpected" ] || fail "4 TiB: fsck.fat -n: $unexpected"
    grep -q ': 2 files, [0-9]*/67100672 clusters$' <<<"$fsck" || fail "4 TiB: fsck.fat counts: $(tail -1 <<<"$fsck")"
    label=$(MTOOLS_SKIP_CHECK=1 mlabel -s -i "$work/big.img" :: 2>&1)
    grep -q 'BIG' <<<"$label" || fail "4 TiB: mlabel: $label"
    if "$cli" undo "$work/big.img" > "$work/out" 2>&1; then
        [ "$(digest "$work/big.img")" = "$before" ] && echo "ok   4 TiB of 4096-byte sectors: converted, checked, put back" ||
            fail "4 TiB: undo did not give back every byte"
    else
        fail "4 TiB: undo: $(cat "$work/out")"
    fi
else
    fail "4 TiB: convert: $(cat "$work/out")"
fi

# refused SIZE SECTOR CLUSTER TEXT
refused() {
    make "$1" "$2" "$3" || { fail "$1: cannot make the image"; return; }
    local was
    was=$(digest "$work/big.img")
    for mode in --dry-run --yes; do
        (cd "$work" && "$cli" convert --log "$work/log" $mode "$work/big.img") > "$work/out" 2>&1 < /dev/null
        local status=$?
        [ $status -eq 1 ] || fail "$1: convert $mode exited $status: $(cat "$work/out")"
        grep -qF -- "$4" "$work/out" || fail "$1: convert $mode did not say '$4': $(cat "$work/out")"
    done
    [ "$(digest "$work/big.img")" = "$was" ] && echo "ok   $1 refused: $4" || fail "$1: the refused image changed"
}
refused $(((2 << 40) + 65536)) 512 65536 "The coverting volume cannot more than 2TB."
refused $(((1 << 40) + (2 << 30))) 4096 4096 \
    "The max suppurted size of FAT32 volume is 1.000 TB with 4.000 KB cluster size."
exit $failed
