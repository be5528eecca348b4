#!/bin/bash
# Rebuilds the damaged and dirty FAT32 volumes a conversion to NTFS must
# refuse (NAME.img.xz): a 33 MiB volume of 512-byte clusters made by
# mkfs.fat and filled by mtools, with A.BIN and B.BIN of three clusters each
# and a folder DIR, then one fault patched into its bytes (every FAT copy,
# so that the copies agree), or filled to its last clusters (full).
. "$(dirname "$0")/../../../fat32/volumes/lib.sh"
work=$FAT_WORK
base=$FAT_IMG

fat_begin 33M -s 1 -i 0BADF00D -n REFUSE
fat_file A.BIN 1500
fat_file B.BIN 1500
fat_dir DIR
fat_file DIR/INSIDE.BIN 1500
fsck.fat -n "$base" >/dev/null

# patch IMAGE FAULT: the chains come from mshowfat, the layout from the boot sector.
patch() {
    python3 - "$1" "$2" "$(mshowfat -i "$1" ::/A.BIN)" "$(mshowfat -i "$1" ::/B.BIN)" \
        "$(mshowfat -i "$1" ::/DIR)" <<'PY'
import re, struct, sys
path, fault = sys.argv[1:3]
a, b, folder = ([int(c) for c in re.findall(r'\d+', text.split(' ', 1)[1])] for text in sys.argv[3:6])
with open(path, 'r+b') as image:
    data = bytearray(image.read())
    sector, per_cluster, reserved, fats = struct.unpack_from('<HBHB', data, 11)
    fat_sectors, = struct.unpack_from('<I', data, 0x24)
    clusters = (len(data) // sector - reserved - fats * fat_sectors) // per_cluster
    def set_entry(cluster, value, keep=0xF0000000):
        for copy in range(fats):
            at = (reserved + copy * fat_sectors) * sector + 4 * cluster
            old, = struct.unpack_from('<I', data, at)
            struct.pack_into('<I', data, at, (old & keep) | value)
    # a and b list the first and last cluster of each run; both are contiguous here.
    a1, a3, b1, b3 = a[0], a[-1], b[0], b[-1]
    assert a3 - a1 == 2 and b3 - b1 == 2, (a, b)
    if fault == 'dirty-fat':
        # FAT entry 1's bit 27 set means the volume was cleanly unmounted.
        for copy in range(fats):
            at = (reserved + copy * fat_sectors) * sector + 4
            struct.pack_into('<I', data, at, struct.unpack_from('<I', data, at)[0] & ~0x08000000)
    elif fault == 'dirty-boot':
        # The byte after the drive number: bit 0 set while a driver has it mounted.
        backup, = struct.unpack_from('<H', data, 0x32)
        for at in (0, backup * sector):
            data[at + 0x41] |= 1
    elif fault == 'cross-link':
        set_entry(a1 + 1, b3)
    elif fault == 'loop':
        set_entry(a3, a1)
    elif fault == 'short-chain':
        set_entry(a1 + 1, 0x0FFFFFFF)
    elif fault == 'out-of-range':
        set_entry(a1 + 1, clusters + 2 + 100)
    elif fault == 'bad-folder':
        # The "." entry of DIR names another cluster than DIR's own.
        first_data = (reserved + fats * fat_sectors) * sector
        at = first_data + (folder[0] - 2) * per_cluster * sector
        assert data[at:at + 11] == b'.          '
        struct.pack_into('<H', data, at + 26, a1)
    else:
        sys.exit('no fault ' + fault)
    image.seek(0)
    image.write(data)
PY
}

for fault in dirty-fat dirty-boot cross-link loop short-chain out-of-range bad-folder; do
    cp "$base" "$work/$fault.img"
    patch "$work/$fault.img" "$fault"
    xz -9 -T1 <"$work/$fault.img" >"$FAT_HERE/$fault.img.xz"
done

# Full: one file takes every free cluster but 16 (8 KiB left).
cp "$base" "$work/full.img"
free=$(minfo -i "$work/full.img" :: | sed -n 's/^free clusters=//p')
head -c $(((free - 16) * 512)) /dev/zero >"$work/FULL.BIN"
mcopy -i "$work/full.img" "$work/FULL.BIN" ::/
fsck.fat -n "$work/full.img" >/dev/null
xz -9 -T1 <"$work/full.img" >"$FAT_HERE/full.img.xz"
