#!/bin/bash
# The times a conversion to NTFS must carry over or replace (see README):
# files made by mtools, then their directory entries' time fields patched
# (mtools sets them all from the modification time). Checked afterwards with
# what fat-manifest.py reads back and with fsck.fat -n.
. "$(dirname "$0")/../../../fat32/volumes/lib.sh"
image=$FAT_IMG

fat_begin 33M -s 1 -i 7173E500 -n TIMES
for name in CENTI.TXT MAXCENTI.TXT ZERO.TXT BADDATES.TXT BADMOD.TXT; do
    fat_file "$name" 10 "2022-01-02 03:04:06"
done
fat_dir FOLDER

# NAME: created date, time, 10 ms units; accessed date; modified date, time
# (each as y-m-d / h:m:s, or a raw 16-bit value in hex when it is no date).
python3 - "$image" <<'PY'
import struct, sys
def date(text):
    if text.startswith('0x'):
        return int(text, 16)
    y, m, d = (int(p) for p in text.split('-'))
    return (y - 1980) << 9 | m << 5 | d
def clock(text):
    h, m, s = (int(p) for p in text.split(':'))
    return h << 11 | m << 5 | s // 2
patches = {
    b'CENTI   TXT': ('2020-05-05', '12:34:56', 178, '2021-06-07', '2022-01-02', '03:04:06'),
    b'MAXCENTITXT': ('2019-12-31', '23:59:58', 199, '2020-01-01', '2022-01-02', '03:04:06'),
    b'ZERO    TXT': ('0x0000', '00:00:00', 0, '0x0000', '2022-01-02', '03:04:06'),
    b'BADDATESTXT': ('0x01a0', '10:00:00', 0, '0x0000', '2022-01-02', '03:04:06'),   # month 13; day 0
    b'BADMOD  TXT': ('2021-02-03', '04:05:06', 50, '2021-02-03', '0x0020', '25:00:00'),  # month 1 day 0; hour 25
    b'FOLDER     ': ('2001-02-03', '04:05:06', 110, '2002-03-04', '2003-04-05', '06:07:08'),
}
with open(sys.argv[1], 'r+b') as volume:
    data = bytearray(volume.read())
    sector, per_cluster, reserved, fats = struct.unpack_from('<HBHB', data, 11)
    fat_sectors, root = struct.unpack_from('<I', data, 0x24)[0], struct.unpack_from('<I', data, 0x2C)[0]
    start = (reserved + fats * fat_sectors + (root - 2) * per_cluster) * sector
    found = 0
    for at in range(start, start + per_cluster * sector, 32):
        fields = patches.get(bytes(data[at:at + 11]))
        if not fields or data[at + 11] == 0x0F:
            continue
        cdate, ctime, units, adate, mdate, mtime = fields
        hour = int(mtime.split(':')[0])
        raw_mtime = clock(mtime) if hour < 24 else hour << 11
        struct.pack_into('<BHHH', data, at + 13, units, clock(ctime), date(cdate), date(adate))
        struct.pack_into('<HH', data, at + 22, raw_mtime, date(mdate))
        found += 1
    assert found == len(patches), found
    volume.seek(0)
    volume.write(data)
PY
# What the manifest must read back: the modified, created and accessed columns.
/usr/bin/python3 "$FAT_HERE/../fat-manifest.py" "$image" "$FAT_WORK/manifest.tsv"
diff <(cut -f2,8-10 "$FAT_WORK/manifest.tsv" | tail -n +2) - <<'EOF2'
BADDATES.TXT	2022-01-02 03:04:06	-	-
BADMOD.TXT	-	2021-02-03 04:05:06.50	2021-02-03
CENTI.TXT	2022-01-02 03:04:06	2020-05-05 12:34:57.78	2021-06-07
FOLDER	2003-04-05 06:07:08	2001-02-03 04:05:07.10	2002-03-04
MAXCENTI.TXT	2022-01-02 03:04:06	2019-12-31 23:59:59.99	2020-01-01
ZERO.TXT	2022-01-02 03:04:06	-	-
EOF2
fat_finish
