#!/bin/bash
# harness-selftest.sh: shows, without our converter, that verify-fat.sh
# accepts a faithful FAT32 copy of an NTFS fixture volume (built by
# make-fat-copy.sh with mkfs.fat and mtools) and rejects each kind of damage a
# conversion could do: a changed byte, a lost, renamed or extra file, a wrong
# short name, two short names alike, data past a valid length, time,
# attribute or label, and a FAT that fsck.fat finds fault with. Exits 0 when every case behaves, 1 otherwise, 77 when a tool is
# missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
volumes=$here/../fixtures/volumes
for tool in xz fls icat fsck.fat mkfs.fat mcopy mdir faketime python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Times are compared in local time: a zone away from UTC catches a UTC slip.
export TZ=EST5EDT LC_ALL=C.UTF-8
failed=0

# mtools gives "café menu.txt" a short name with a code-page letter where
# Windows made CAFMEN~1.TXT, so names outside ASCII stay out of the copies.
ascii_only() { python3 -c 'import sys; [sys.stdout.write(l) for l in open(sys.argv[1], encoding="utf-8") if l.isascii()]' "$1"; }

expect_pass() {  # NAME FAT MANIFEST
    if VZ_NO_UNDO=1 bash "$here/verify-fat.sh" "$2" "$3" > "$work/out" 2>&1; then
        echo "ok   $1: accepted"
    else
        echo "FAIL $1: a faithful copy was rejected:"; sed 's/^/    /' "$work/out" | head -20
        failed=1
    fi
}

expect_fail() {  # NAME FAT MANIFEST TEXT
    if VZ_NO_UNDO=1 bash "$here/verify-fat.sh" "$2" "$3" > "$work/out" 2>&1; then
        echo "FAIL $1: damage not noticed"; failed=1
    elif ! grep -qF -- "$4" "$work/out"; then
        echo "FAIL $1: rejected, but without '$4':"; sed 's/^/    /' "$work/out" | head -10
        failed=1
    else
        echo "ok   $1: rejected ($(grep -F -- "$4" "$work/out" | head -1))"
    fi
}

for case in names hardlinks; do
    xz -dc "$volumes/$case/volume.img.xz" > "$work/$case.ntfs"
    bash "$here/record-ntfs.sh" "$work/$case.ntfs" > "$work/$case.all" || { echo "FAIL $case: record-ntfs.sh"; exit 1; }
    ascii_only "$work/$case.all" > "$work/$case.man"
    bash "$here/make-fat-copy.sh" "$work/$case.ntfs" "$work/$case.man" "$work/$case.fat" ||
        { echo "FAIL $case: make-fat-copy.sh"; exit 1; }
    expect_pass "$case" "$work/$case.fat" "$work/$case.man"
done

fat=$work/names.fat
man=$work/names.man
damaged() { cp "$fat" "$work/d.fat"; cp "$man" "$work/d.man"; }
edit_manifest() {  # PATH FIELD VALUE: sets one field (1-based) of PATH's line
    python3 - "$work/d.man" "$@" <<'PY'
import sys
manifest, path, field, value = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
lines = open(manifest, encoding='utf-8').read().splitlines()
for i, line in enumerate(lines):
    f = line.split('\t')
    if f[0] == path:
        f[field - 1] = value
        lines[i] = '\t'.join(f)
open(manifest, 'w', encoding='utf-8').write('\n'.join(lines) + '\n')
PY
}

# The short name rule accepts generated names: with no DOS name recorded, the
# copy's LONGFI~1.TXT and AVERYD~1.GZ follow from the long names.
damaged; edit_manifest "Long file name with spaces.txt" 5 -; edit_manifest a.very.dotted.name.tar.gz 5 -
expect_pass "generated short names" "$work/d.fat" "$work/d.man"

damaged
python3 - "$work/d.fat" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'Long file name with spaces.txt block 7 ')
assert at > 0
data[at + 200] ^= 0x20
open(sys.argv[1], 'wb').write(data)
PY
expect_fail "one byte changed in a data cluster" "$work/d.fat" "$work/d.man" "Long file name with spaces.txt: contents differ"

damaged; mdel -i "$work/d.fat" ::/ONE.BIN
expect_fail "file lost" "$work/d.fat" "$work/d.man" "ONE.BIN: missing from the FAT32 volume"

damaged; mren -i "$work/d.fat" "::/Documents/Projects 2020/plan for the year.txt" "::/Documents/Projects 2020/plan for next year.txt"
expect_fail "file renamed" "$work/d.fat" "$work/d.man" "plan for next year.txt: on the FAT32 volume but not in the manifest"

damaged; echo extra | mcopy -i "$work/d.fat" - ::/Documents/EMPTYDIR/EXTRA.TXT
expect_fail "file added" "$work/d.fat" "$work/d.man" "Documents/EMPTYDIR/EXTRA.TXT: on the FAT32 volume but not in the manifest"

damaged; edit_manifest "Long file name with spaces.txt" 5 LONGFI~2.TXT
expect_fail "short name other than the DOS name" "$work/d.fat" "$work/d.man" "short name LONGFI~1.TXT, expected its DOS name LONGFI~2.TXT"

# A short name that does not come from its long name: WITHST~1.TXT becomes
# WIXHST~1.TXT, the long-name entries' checksum following it.
damaged; edit_manifest "with stream.txt" 5 -
python3 - "$work/d.fat" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'WITHST~1TXT')
assert at > 0 and at % 32 == 0
data[at + 2] = ord('X')
checksum = 0
for byte in data[at:at + 11]:
    checksum = (((checksum & 1) << 7) + (checksum >> 1) + byte) & 0xFF
entry = at - 32
while entry >= 0 and data[entry + 11] == 0x0F:   # the long-name entries before it
    data[entry + 13] = checksum
    entry -= 32
open(sys.argv[1], 'wb').write(data)
PY
expect_fail "generated short name from another long name" "$work/d.fat" "$work/d.man" "with stream.txt: short name WIXHST~1.TXT does not follow"

# Two short entries alike in one folder: WITHST~1.TXT takes the name of the
# short entry before it, its long-name entries' checksum following it.
damaged
python3 - "$work/d.fat" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'WITHST~1TXT')
other = at - 32
while other > 0 and data[other + 11] == 0x0F:   # its own long-name entries
    other -= 32
while other > 0 and data[other + 11] == 0x0F or data[other] in (0, 0xE5) or data[other + 11] & 0x08:
    other -= 32
assert at > 0 and at % 32 == 0 and other > 0
data[at:at + 11] = data[other:other + 11]
checksum = 0
for byte in data[at:at + 11]:
    checksum = (((checksum & 1) << 7) + (checksum >> 1) + byte) & 0xFF
entry = at - 32
while entry >= 0 and data[entry + 11] == 0x0F:
    data[entry + 13] = checksum
    entry -= 32
open(sys.argv[1], 'wb').write(data)
PY
expect_fail "two short names alike in one folder" "$work/d.fat" "$work/d.man" "with stream.txt: short name"

# The manifest says the bytes from 100 on read as zeros; the copy holds data.
damaged; edit_manifest README.TXT 8 100
expect_fail "data past the valid length" "$work/d.fat" "$work/d.man" "README.TXT: bytes past its valid length 100 are not all zero"

damaged; edit_manifest README.TXT 7 "$(( $(awk -F'\t' '$1=="README.TXT"{print $7}' "$man") + 40000000 ))"
expect_fail "file time 4 s off" "$work/d.fat" "$work/d.man" "README.TXT: modified"

damaged; edit_manifest Documents/EMPTYDIR 7 "$(( $(awk -F'\t' '$1=="Documents/EMPTYDIR"{print $7}' "$man") + 36000000000 ))"
expect_fail "directory time an hour off" "$work/d.fat" "$work/d.man" "Documents/EMPTYDIR: modified"

damaged; mattrib -i "$work/d.fat" +r ::/README.TXT
expect_fail "attribute added" "$work/d.fat" "$work/d.man" "README.TXT: attributes 21, expected 20"

damaged; mlabel -i "$work/d.fat" ::OTHER
expect_fail "label changed" "$work/d.fat" "$work/d.man" "label 'OTHER', expected 'VZNAMES'"

# The second FAT copy loses an entry of the first: fsck.fat reports it.
damaged
python3 - "$work/d.fat" <<'PY'
import sys
with open(sys.argv[1], 'r+b') as f:
    boot = f.read(512)
    reserved = int.from_bytes(boot[14:16], 'little')
    fat_sectors = int.from_bytes(boot[36:40], 'little')
    f.seek((reserved + fat_sectors) * 512 + 3 * 4)   # cluster 3 in FAT 2
    f.write(b'\0\0\0\0')
PY
expect_fail "FAT copies differ" "$work/d.fat" "$work/d.man" "fsck.fat: "

exit $failed
