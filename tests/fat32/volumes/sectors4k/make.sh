#!/bin/bash
# 4096-byte sectors, one to a cluster: 300 MiB for more than 65525 clusters.
. "$(dirname "$0")/../lib.sh"

fat_begin 300M -S 4096 -s 1 -i 4096ABCD -n SECTORS4K

fat_file "First file.txt" 5000
fat_file small.txt 10
fat_dir "A folder"
fat_file "A folder/inside.bin" 12288
fat_split "Split file.bin" 30000 9000

fat_finish
