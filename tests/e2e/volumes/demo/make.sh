#!/bin/bash
# The demo volume of scripts/run, also converted by the end-to-end test:
# nested folders, long names with DOS names and plain 8.3 names, a file in 40
# fragments, small files kept inside their MFT records, an empty file, a label.
# 64 MiB of 512-byte clusters: about 130,000 FAT32 clusters.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

vz_begin 64M 512 -L DEMO

vz_file README.TXT 700 README.TXT
vz_file notes.txt 90 NOTES.TXT
vz_file "Read me first, please.txt" 2500 README~1.TXT
vz_file EMPTY.DAT 0 EMPTY.DAT
vz_dir Photos PHOTOS
vz_dir "Photos/Summer Holiday 2020" SUMMER~1
vz_file "Photos/Summer Holiday 2020/beach at sunset.jpg" 180000 BEACHA~1.JPG
vz_file "Photos/Summer Holiday 2020/IMG0001.JPG" 95000 IMG0001.JPG
vz_dir "Photos/Summer Holiday 2020/Best Of" BESTOF~1
vz_file "Photos/Summer Holiday 2020/Best Of/tiny thumbnail.jpg" 300 TINYTH~1.JPG
vz_dir Work WORK
vz_dir "Work/Reports" REPORTS
vz_file "Work/Reports/annual report.doc" 0 ANNUAL~1.DOC
vz_file "Work/Reports/quarterly figures.xls" 0 QUARTE~1.XLS
vz_file "Work/Reports/SUMMARY.TXT" 420 SUMMARY.TXT

# The two reports grow in turns in a squeezed volume: 40 fragments each.
vz_squeeze $(( (2 * 40 + 64) * 4096 ))
vz_interleave 4096 40 "Work/Reports/annual report.doc" "Work/Reports/quarterly figures.xls"
vz_squeeze_end

vz_finish
