#!/bin/bash
# 64 KiB clusters, FAT32's largest: 4.1 GiB for FAT32's least 65525 clusters.
# Only the first 8 MiB hold anything and are kept; the test extends the image
# with zeros to volume.size.
. "$(dirname "$0")/../lib.sh"

fat_begin 4200M -s 128 -i 64C0FFEE -n BIGCLUSTERS

fat_file "one byte.txt" 1
fat_file EXACT.BIN 65536
fat_file "just over.bin" 65537
fat_dir Folder
fat_file Folder/INNER.TXT 100
fat_split "Split file.bin" 300000 70000

fat_finish $((8 * 1024 * 1024))
