#!/bin/bash
# 64 KiB clusters: 4160 MiB give about 66,500 FAT32 clusters. A directory
# that fills one cluster exactly ("." and ".." and 2046 plain 8.3 names), a
# file of many clusters, small resident files, a label.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

vz_begin 4160M 65536 -L BIG64K

vz_file "large file.bin" 3000000 LARGEF~1.BIN
vz_file SMALL.TXT 200 SMALL.TXT
vz_dir FULL FULL
for i in $(seq -w 1 2046); do printf 'FULL/N%s.TXT\t%d\tN%s.TXT\n' "$i" $((10#$i % 7 * 40)) "$i"; done | vz_files
vz_dir "Nested Folder" NESTED~1
vz_file "Nested Folder/inside it.txt" 70000 INSIDE~1.TXT

vz_finish
