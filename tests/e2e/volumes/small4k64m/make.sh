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

vz_finish
