# Helpers for the make.sh scripts of the FAT32 volumes the reader is tested
# on: mkfs.fat makes the volume in a sparse file, mtools fills it (no mount,
# no root), and the image is kept xz-compressed beside the script.
#
#   fat_begin SIZE MKFS-OPTIONS...   a new volume of SIZE (truncate's units)
#   fat_dir PATH                     a folder (mmd)
#   fat_file PATH SIZE [DATE]        a file of SIZE bytes of a pattern made from
#                                    its path, modified at DATE (touch -d, UTC)
#   fat_split NAME SIZE PIECE        A.BIN, B.BIN and C.BIN of PIECE bytes, B.BIN
#                                    deleted, then NAME of SIZE bytes: it fills
#                                    B.BIN's gap first and goes on past C.BIN
#   fat_attr FLAGS PATH              mattrib, e.g. +r +h
#   fat_next_free CLUSTER            points FSInfo's next-free hint at CLUSTER, so
#                                    that mtools fills the gaps from there first
#   fat_long_units PLACEHOLDER NAME  writes NAME's UTF-16 units over the one
#                                    long-name piece that spells PLACEHOLDER (as
#                                    many units, at most 13): mtools cuts
#                                    characters outside the BMP to 16 bits
#   fat_finish [HEAD]                checks the volume with fsck.fat -n and writes
#                                    volume.img.xz (only its first HEAD bytes when
#                                    given: the rest must be zeros; volume.size
#                                    then holds the whole size)
set -euo pipefail
export mtools_skip_check=1 TZ=UTC LC_ALL=C.UTF-8
FAT_HERE=$(cd "$(dirname "$0")" && pwd)
FAT_WORK=$(mktemp -d)
trap 'rm -rf "$FAT_WORK"' EXIT
FAT_IMG=$FAT_WORK/volume.img

fat_begin() {
    local size=$1
    shift
    truncate -s "$size" "$FAT_IMG"
    mkfs.fat -F 32 "$@" "$FAT_IMG" >/dev/null
}

fat_dir() { mmd -i "$FAT_IMG" "::/$1"; }

fat_file() {
    local path=$1 size=$2 date=${3:-}
    local source=$FAT_WORK/source
    yes "$path" | head -c "$size" >"$source" || true
    [ -n "$date" ] && touch -d "$date" "$source"
    mcopy -m -i "$FAT_IMG" "$source" "::/$path"
}

fat_split() {
    local name
    for name in A B C; do fat_file "$name.BIN" "$3"; done
    mdel -i "$FAT_IMG" ::/B.BIN
    fat_next_free 2
    fat_file "$1" "$2"
}

fat_attr() { mattrib -i "$FAT_IMG" "$1" "::/$2"; }

fat_next_free() {
    local sector_bytes fsinfo
    sector_bytes=$(od -An -tu2 -j11 -N2 "$FAT_IMG" | tr -d ' ')
    fsinfo=$(od -An -tu2 -j48 -N2 "$FAT_IMG" | tr -d ' ')
    python3 - "$FAT_IMG" $((fsinfo * sector_bytes + 0x1EC)) "$1" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as image:
    image.seek(int(sys.argv[2]))
    image.write(struct.pack("<I", int(sys.argv[3])))
PY
}

fat_long_units() {
    python3 - "$FAT_IMG" "$1" "$2" <<'PY'
import sys
image_path, placeholder, name = sys.argv[1:]
old, new = placeholder.encode("utf-16-le"), name.encode("utf-16-le")
assert len(old) == len(new) <= 26
offsets = (1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30)
with open(image_path, "r+b") as image:
    data = bytearray(image.read())
    found = 0
    for at in range(0, len(data), 32):
        entry = data[at:at + 32]
        if entry[11] != 0x0F or entry[0] != 0x41:
            continue
        units = b"".join(entry[o:o + 2] for o in offsets)
        if units[:len(old)] == old and units[len(old):len(old) + 2] in (b"\0\0", b""):
            for i, o in enumerate(offsets[:len(new) // 2]):
                data[at + o:at + o + 2] = new[2 * i:2 * i + 2]
            found += 1
    assert found == 1, found
    image.seek(0)
    image.write(data)
PY
}

fat_finish() {
    local head=${1:-}
    fsck.fat -n "$FAT_IMG" >"$FAT_WORK/fsck.txt" 2>&1 || { cat "$FAT_WORK/fsck.txt"; exit 1; }
    if [ -n "$head" ]; then
        local size
        size=$(stat -c %s "$FAT_IMG")
        cmp -s -n $((size - head)) -i "$head:0" "$FAT_IMG" /dev/zero || { echo "data past $head bytes"; exit 1; }
        head -c "$head" "$FAT_IMG" | xz -9 -T1 >"$FAT_HERE/volume.img.xz"
        echo "$size" >"$FAT_HERE/volume.size"
    else
        xz -9 -T1 <"$FAT_IMG" >"$FAT_HERE/volume.img.xz"
    fi
}
