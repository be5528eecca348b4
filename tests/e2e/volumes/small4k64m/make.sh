#!/bin/bash
# 64 MiB of 4 KiB clusters: 16,384 clusters, too few for FAT32 at that size,
# so the conversion uses smaller FAT32 clusters. Files whose sizes end inside
# a cluster, a folder tree, a resident file, and two files whose clusters
# alternate (one run per cluster). The other small volumes run this script on
# other sizes and cluster sizes.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

vz_begin 64M 4096 -L SMALLVOL
c=$VZ_CLUSTER

vz_file "first file.txt" $((2 * c + 1000)) FIRSTF~1.TXT
vz_file TINY.TXT 300 TINY.TXT
vz_file EMPTY.DAT 0 EMPTY.DAT
vz_dir Folder FOLDER
vz_file "Folder/inner file.bin" $((5 * c + 7)) INNERF~1.BIN
vz_dir "Folder/Deeper Folder" DEEPER~1
vz_file "Folder/Deeper Folder/EXACT.BIN" $((3 * c)) EXACT.BIN
vz_file "striped one.bin" 0
vz_file "striped two.bin" 0

vz_squeeze $((24 * c))
vz_interleave "$c" 8 "striped one.bin" "striped two.bin"
vz_squeeze_end
vz_dos "striped one.bin" STRIPE~1.BIN
vz_dos "striped two.bin" STRIPE~2.BIN
# A last append ends the file inside a cluster, after its fragments.
vz_files <<LIST
striped two.bin	+1234	
LIST
vz_file "last.txt" 9000 LAST.TXT

# Files in the lowest free clusters, where the FAT32 system area goes, so
# that their data has to move. ntfs-3g hands out the low clusters of its MFT
# zone last: a ballast takes all free space, is cut back to where it reached
# them (read from the unmounted image), and the next files land there.
(cd "$VZ_MNT" && python3 -c '
import errno, os, sys
fd = os.open(".ballast", os.O_WRONLY | os.O_CREAT)
for chunk in (64 * int(sys.argv[1]), int(sys.argv[1])):
    try:
        while True:
            os.write(fd, b"\0" * chunk)
    except OSError as e:
        if e.errno != errno.ENOSPC:
            raise
os.close(fd)
' "$c")
vz_umount
view=$(tsk_view "$VZ_IMG" "$VZ_WORK")
ballast=$(fls "$view" | awk -F'[ \t:-]+' '$NF == ".ballast" { print $2 }')
# The clusters in file order; the first one below the ballast's first is
# where the allocation went back to the start of the volume.
keep=$(istat "$view" "$ballast" | awk '/^Type: \$DATA/ { on = 1; next } on && /^[0-9 ]+$/ {
    for (i = 1; i <= NF; i++) { if (n && $i < first) { print n; exit } if (!n) first = $i; n++ } }') || true
[ -n "$keep" ] || { echo "$VZ_CASE: the ballast never reached the low clusters" >&2; exit 1; }
vz_mount
truncate -s $((keep * c)) "$VZ_MNT/.ballast"
vz_file "low one.bin" 0
vz_file "low two.bin" 0
vz_interleave "$c" 3 "low one.bin" "low two.bin"
vz_files <<LIST
low one.bin	+777	
LIST
rm "$VZ_MNT/.ballast"
vz_dos "low one.bin" LOWONE.BIN
vz_dos "low two.bin" LOWTWO.BIN

vz_finish
