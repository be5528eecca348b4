#!/bin/bash
# 40 MiB of 512-byte clusters (80628 of them) holding what a FAT32 reader must
# carry over: long names in several scripts and outside the BMP, 8.3 names
# kept in lower case by the case flags only, a file fragmented into three
# runs, empty files and folders, nested folders, every attribute, and times
# at the ends of the DOS range and on odd seconds.
. "$(dirname "$0")/../lib.sh"

fat_begin 40M -s 1 -i 5A17C0DE -n MIXED

fat_file README.TXT 120
fat_file notes.txt 33
fat_file NOTES.md 34
fat_file Makefile 35
fat_file "Ελληνικά κείμενα.txt" 1500
fat_file "Привет мир.txt" 1501
fat_file "日本語のファイル.txt" 1502
fat_file "مرحبا بالعالم.txt" 1503
fat_file "XX clef.txt" 77
fat_long_units "XX clef.txt" "𝄞 clef.txt"
fat_file "YY smile.txt" 78
fat_long_units "YY smile.txt" "😀 smile.txt"
fat_file "$(printf 'long%.0s' $(seq 1 60)) end.bin" 10
fat_file EMPTY.DAT 0

fat_dir Documents
fat_dir "Documents/Projects 2020"
fat_dir "Documents/Projects 2020/deep"
fat_file "Documents/Projects 2020/deep/leaf file.bin" 20000
fat_file "Documents/Projects 2020/PLAN.TXT" 700
fat_dir Documents/EMPTYDIR
fat_dir "Empty folder"

fat_dir Times
fat_file Times/FIRST.TXT 10 "1980-01-01 00:00:00"
fat_file Times/LAST.TXT 11 "2107-12-31 23:59:58"
fat_file Times/ODD.TXT 12 "2020-05-05 12:34:57"

fat_dir Attributes
fat_file Attributes/READONLY.TXT 5
fat_attr +r Attributes/READONLY.TXT
fat_file Attributes/HIDDEN.TXT 6
fat_attr +h Attributes/HIDDEN.TXT
fat_file Attributes/SYSTEM.TXT 7
fat_attr +s Attributes/SYSTEM.TXT
fat_file Attributes/PLAIN.TXT 8
fat_attr -a Attributes/PLAIN.TXT
fat_dir "Attributes/Hidden folder"
fat_attr +h "Attributes/Hidden folder"

# Written in turns, two deleted, then a file that fills both gaps first.
fat_dir Fragments
for name in A B C D E; do fat_file "Fragments/$name.BIN" 3000; done
mdel -i "$FAT_IMG" ::/Fragments/B.BIN ::/Fragments/D.BIN
fat_next_free 2
fat_file Fragments/SPLIT.BIN 9000

fat_finish
