#!/bin/bash
# Sparse and compressed files, which a conversion gives new clusters holding
# the bytes NTFS reads: holes at the start, in the middle and at the end of
# files; compressed files (ntfs-3g -o compression, a folder with the
# compressed attribute) with units stored raw (random bytes), compressed
# (text) and all zeros (holes), a size that is no multiple of the unit, a
# tiny one, a hole written past in a compressed file; hard links to a sparse
# and a compressed file (each link gets its own copy).
# VZ_SIZE_OVERRIDE and VZ_CLUSTER_OVERRIDE give the same volume on another
# cluster size (the compression unit is 16 clusters).
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

VZ_MOUNT_OPTS=compression
vz_begin 264M 4096 -L HOLES

# write_parts PATH PART...: writes the parts at once, each "KIND:BYTES" with
# KIND text (vz_data-like lines, compresses well), random (seeded, does not
# compress) or zeros; "hole:BYTES" seeks past BYTES without writing.
write_parts() {
    python3 - "$VZ_MNT/$1" "$1" "${@:2}" <<'PY'
import random, sys
path, tag, parts = sys.argv[1], sys.argv[2], sys.argv[3:]
rng = random.Random(tag)
with open(path, "wb") as f:
    offset = 0
    for part in parts:
        kind, size = part.split(":")
        size = int(size)
        if kind == "hole":
            f.seek(offset + size)
        elif kind == "text":
            out, block = b"", offset // 512
            while len(out) < size:
                out += (("%s block %d " % (tag, block)).encode() + b"." * 512)[:511] + b"\n"
                block += 1
            f.write(out[:size])
        elif kind == "random":
            f.write(bytes(rng.getrandbits(8) for _ in range(size)))
        elif kind == "zeros":
            f.write(bytes(size))
        offset += size
    f.truncate(offset)
PY
}

unit=$((16 * VZ_CLUSTER))
c=$VZ_CLUSTER

vz_file "plain.txt" 3000 PLAIN.TXT

vz_dir Sparse SPARSE
write_parts "Sparse/holes everywhere.bin" hole:$((3 * c)) text:$((2 * c + 100)) hole:$((40 * c)) \
    random:$((c)) hole:$((5 * c + 77))
vz_dos "Sparse/holes everywhere.bin" HOLESE~1.BIN
write_parts "Sparse/tail hole.bin" text:10000 hole:300000
vz_dos "Sparse/tail hole.bin" TAILHO~1.BIN
write_parts "Sparse/only a hole.bin" hole:200000
vz_dos "Sparse/only a hole.bin" ONLYAH~1.BIN
ln "$VZ_MNT/Sparse/holes everywhere.bin" "$VZ_MNT/link to holes.bin"

vz_dir Packed PACKED
setfattr -n system.ntfs_attrib_be -v 0x00000800 "$VZ_MNT/Packed"
write_parts "Packed/mixed units.bin" text:$unit random:$unit zeros:$unit text:$unit hole:$((2 * unit)) \
    random:$unit text:$((unit / 2)) random:$((unit / 2)) zeros:$((unit / 2)) text:$((unit / 2))
vz_dos "Packed/mixed units.bin" MIXEDU~1.BIN
write_parts "Packed/odd size.txt" text:$((3 * unit + unit / 2 + 123))
vz_dos "Packed/odd size.txt" ODDSIZE.TXT
write_parts "Packed/tiny.txt" text:1500
vz_dos "Packed/tiny.txt" TINY.TXT
write_parts "Packed/random tail.bin" text:$unit random:$((3 * c + 5))
vz_dos "Packed/random tail.bin" RANDOM~1.BIN
write_parts "Packed/long text.txt" text:$((40 * unit + 999))
vz_dos "Packed/long text.txt" LONGTE~1.TXT
ln "$VZ_MNT/Packed/odd size.txt" "$VZ_MNT/link to odd size.txt"

vz_finish
