#!/bin/bash
# prove-checker.sh [FIXTURE]: shows that check-ntfs.py passes on a correct
# NTFS twin of a FAT32 fixture volume (a folder holding volume.img.xz;
# tests/fat32/volumes/mixed by default) and, for mixed, fails, naming the
# fault, on tampered copies.
# The twin is made without our converter (make-twin.sh: mkntfs and ntfs-3g).
# Needs root and FUSE: 77 without.
. "$(dirname "$0")/lib.sh"
fixture=${1:-$F2N_SOURCE/tests/fat32/volumes/mixed}
python=$F2N_PYTHON
here=$F2N_HERE

need_tools mkntfs ntfslabel

work=$(mktemp -d)
mount_point=$work/mnt
mkdir "$mount_point"
cleanup() {
    mountpoint -q "$mount_point" && umount "$mount_point"
    rm -rf "$work"
}
trap cleanup EXIT

unpack_fat "$fixture" "$work/fat.img"
manifest "$work/fat.img" "$work/manifest.tsv"
bash "$here/make-twin.sh" "$work/fat.img" "$work/manifest.tsv" "$work/twin.img"

failed=0
if ! "$python" "$here/check-ntfs.py" "$work/twin.img" "$work/manifest.tsv" >"$work/good.log" 2>&1; then
    echo "FAIL: check-ntfs.py refuses the correct twin:"
    cat "$work/good.log"
    exit 1
fi
echo "pass: the correct twin: $(tail -1 "$work/good.log")"
case $(basename "$fixture") in
    mixed | times) ;;
    *) exit 0 ;;
esac

# Each tampering is done through a read-write ntfs-3g mount of a copy; the
# times it moves are put back so that only the named fault is left.
times_of() { "$python" -c 'import os, sys; print(os.getxattr(sys.argv[1], "system.ntfs_times").hex())' "$mount_point/$1"; }
set_times() { "$python" -c 'import os, sys; os.setxattr(sys.argv[1], "system.ntfs_times", bytes.fromhex(sys.argv[2]))' "$mount_point/$1" "$2"; }
# shift_time PATH FIELD STEPS: one of the four FILETIMEs (creation,
# modification, access, change) moved by STEPS of 100 ns.
shift_time() {
    "$python" - "$mount_point/$1" "$2" "$3" <<'PY'
import os, struct, sys
times = list(struct.unpack('<4Q', os.getxattr(sys.argv[1], 'system.ntfs_times')))
times[int(sys.argv[2])] += int(sys.argv[3])
os.setxattr(sys.argv[1], 'system.ntfs_times', struct.pack('<4Q', *times))
PY
}
leaf="Documents/Projects 2020/deep/leaf file.bin"
tamper() {
    local times
    case $1 in
        byte)
            times=$(times_of "$leaf")
            printf 'X' | dd of="$mount_point/$leaf" bs=1 seek=7 conv=notrunc status=none
            set_times "$leaf" "$times" ;;
        dos-name)
            times=$(times_of "Привет мир.txt")
            setfattr -x system.ntfs_dos_name "$mount_point/Привет мир.txt"
            set_times "Привет мир.txt" "$times" ;;
        seconds) shift_time Times/ODD.TXT 1 20000000 ;;
        centiseconds) shift_time README.TXT 0 100000 ;;
        read-only) setfattr -n system.ntfs_attrib_be -v 0x00000020 "$mount_point/Attributes/READONLY.TXT" ;;
        missing) rm "$mount_point/Fragments/C.BIN" ;;
        extra) echo stray >"$mount_point/stray.txt" ;;
        undo-visible) echo undo >"$mount_point/vuzazeduvu-undo.bin" ;;
        # The times fixture: a creation field that is no date taken as FAT's
        # first day instead of the modification time; the second that 10 ms
        # units past 100 carry into lost.
        no-fallback) "$python" - "$mount_point/ZERO.TXT" <<'PY'
import os, struct, sys
times = list(struct.unpack('<4Q', os.getxattr(sys.argv[1], 'system.ntfs_times')))
times[0] = (315532800 + 11644473600) * 10_000_000
os.setxattr(sys.argv[1], 'system.ntfs_times', struct.pack('<4Q', *times))
PY
            ;;
        no-carry) shift_time CENTI.TXT 0 -10000000 ;;
    esac
}

# Faults put into the unmounted image's bytes.
tamper_raw() {
    case $1 in
        raw-label) ntfslabel "$2" OTHER >/dev/null 2>&1 ;;
        # A Win32 name and a DOS name apart only in case, where one
        # Win32-and-DOS name 'notes.txt' is due: ntfs-3g cannot make the
        # pair, so a stand-in DOS name is patched into the one wanted.
        raw-pair)
            ntfs-3g "$2" "$mount_point"
            local times
            times=$(times_of notes.txt)
            setfattr -n system.ntfs_dos_name -v NOTES.TXS "$mount_point/notes.txt"
            set_times notes.txt "$times"
            umount "$mount_point"
            printf 'NOTES.TXS\tNOTES.TXT\n' >"$work/pair.tsv"
            "$python" "$here/ntfs-twin.py" patch "$2" "$work/pair.tsv" 5A17C0DE ;;
        # Another serial, in the boot sector and its backup alike.
        raw-serial) "$python" "$here/ntfs-twin.py" patch "$2" /dev/null 12345678 ;;
        # One byte of the copy of $MFT's own record in $MFTMirr.
        raw-mirror) "$python" - "$2" <<'PY'
import struct, sys
with open(sys.argv[1], 'r+b') as image:
    boot = image.read(512)
    cluster = struct.unpack_from('<H', boot, 11)[0] * boot[13]
    image.seek(struct.unpack_from('<Q', boot, 0x38)[0] * cluster + 0x100)
    byte = image.read(1)
    image.seek(-1, 1)
    image.write(bytes([byte[0] ^ 0xFF]))
PY
            ;;
    esac
}

# Reads "case|what check-ntfs.py must report" lines.
run_cases() {
    while IFS='|' read -r name expected; do
        cp --sparse=always "$work/twin.img" "$work/tampered.img"
        if [[ $name == raw-* ]]; then
            tamper_raw "$name" "$work/tampered.img"
        else
            ntfs-3g "$work/tampered.img" "$mount_point"
            tamper "$name"
            umount "$mount_point"
        fi
        if "$python" "$here/check-ntfs.py" "$work/tampered.img" "$work/manifest.tsv" >"$work/$name.log" 2>&1; then
            echo "FAIL: $name: check-ntfs.py passes a tampered volume"
            failed=1
        elif ! grep -Eq "$expected" "$work/$name.log"; then
            echo "FAIL: $name: check-ntfs.py fails without saying: $expected"
            cat "$work/$name.log"
            failed=1
        else
            echo "pass: $name: $(grep -E -m1 "$expected" "$work/$name.log")"
        fi
    done
}

if [ "$(basename "$fixture")" = times ]; then
    run_cases <<'CASES'
no-fallback|ntfs-3g ZERO.TXT: creation time .*expected
no-carry|libfsntfs CENTI.TXT: creation time .*\(-1\.00 s\)
CASES
else
    run_cases <<'CASES'
byte|ntfs-3g Documents/Projects 2020/deep/leaf file.bin: bytes differ
dos-name|ntfs-3g Привет мир.txt: DOS name None, expected '______~2.TXT'
raw-pair|libfsntfs notes.txt: names \[\(1, 'notes.txt'\), \(2, 'NOTES.TXT'\)\], expected \[\(3, 'notes.txt'\)\]
seconds|ntfs-3g Times/ODD.TXT: modification time .*\(\+2\.00 s\)
centiseconds|libfsntfs README.TXT: creation time .*\(\+0\.01 s\)
read-only|ntfs-3g Attributes/READONLY.TXT: attributes 0x20, expected 0x21
missing|fls: 1 paths missing, e.g. \['Fragments/C.BIN'\]
extra|libfsntfs: 1 paths the FAT32 volume does not have, e.g. \['stray.txt'\]
undo-visible|ntfs-3g vuzazeduvu-undo.bin: attributes 0x20, expected read-only, hidden and system
raw-label|libfsntfs: volume label 'OTHER', expected 'MIXED'
raw-serial|libfsntfs: serial [0-9A-F]*12345678, expected the low 32 bits 5A17C0DE
raw-mirror|ntfsfix -n: .*MFTMirr does not match
CASES
fi

# The twin's files lie wherever ntfs-3g put them, not where FAT32 kept them.
if "$python" "$here/check-ntfs.py" --in-place "$work/twin.img" "$work/manifest.tsv" >"$work/moved.log" 2>&1 ||
    ! grep -q "are not where FAT32 kept them" "$work/moved.log"; then
    echo "FAIL: --in-place passes files that moved:"
    cat "$work/moved.log"
    failed=1
else
    echo "pass: --in-place: $(grep -m1 "are not where FAT32 kept them" "$work/moved.log")"
fi

# FAT times are local: the same volume read under another zone must fail.
if TZ=Europe/Berlin "$python" "$here/check-ntfs.py" "$work/twin.img" "$work/manifest.tsv" >"$work/tz.log" 2>&1 ||
    ! grep -q "the manifest was made under TZ='UTC'" "$work/tz.log"; then
    echo "FAIL: another TZ is not refused:"
    cat "$work/tz.log"
    failed=1
else
    echo "pass: another TZ: refused"
fi
exit $failed
