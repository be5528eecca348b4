#!/bin/bash
# 1 KiB clusters whose data area starts on an odd sector: 33 reserved sectors
# and no alignment (mkfs.fat -a), so cluster 2 begins half-way into a cluster
# of the volume's own numbering.
. "$(dirname "$0")/../lib.sh"

fat_begin 80M -s 2 -R 33 -a -i 0DDA11CE -n MISALIGNED

fat_file "Odd start.txt" 3000
fat_dir Folder
fat_file Folder/FILE.BIN 2049
for name in A B C; do fat_file "$name.BIN" 2500; done
mdel -i "$FAT_IMG" ::/B.BIN
fat_next_free 2
fat_file "Split file.bin" 7000

fat_finish
