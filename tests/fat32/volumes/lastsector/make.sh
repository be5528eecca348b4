#!/bin/bash
# A file in the volume's last clusters: 512-byte clusters whose heap ends at
# the volume's last sector, which NTFS takes for its backup boot sector, so a
# conversion to NTFS moves that file's end first. The next-free hint points
# mtools at the third cluster from the end.
. "$(dirname "$0")/../lib.sh"

fat_begin 40M -s 1 -i 1A575EC7 -n LASTSECTOR

fat_file FIRST.TXT 700
fat_next_free 80627
fat_file "At the end.bin" 1536
fat_dir Folder
fat_file Folder/AFTER.TXT 900

fat_finish
