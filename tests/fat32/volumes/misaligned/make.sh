#!/bin/bash
# 1 KiB clusters whose data area starts on an odd sector: 33 reserved sectors
# and no alignment (mkfs.fat -a), so cluster 2 begins half-way into a cluster
# of the volume's own numbering.
. "$(dirname "$0")/../lib.sh"

fat_begin 80M -s 2 -R 33 -a -i 0DDA11CE -n MISALIGNED

fat_file "Odd start.txt" 3000
fat_dir Folder
fat_file Folder/FILE.BIN 2049
fat_split "Split file.bin" 7000 2500

fat_finish
