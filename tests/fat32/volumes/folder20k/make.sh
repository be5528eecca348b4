#!/bin/bash
# One folder of 20,000 files with long names (three entries each: 60,002 of a
# folder's 65,536), every tenth one a byte long, the rest empty.
. "$(dirname "$0")/../lib.sh"

fat_begin 40M -s 1 -i 20000F11 -n FOLDER20K

fat_dir Big
mkdir "$FAT_WORK/files"
for i in $(seq -w 1 20000); do
    # The number first: each short name is then new (12345M~1.TXT), and mtools
    # looks for no numeric tail.
    if ((10#$i % 10 == 0)); then printf x; fi >"$FAT_WORK/files/$i member.txt"
done
mcopy -i "$FAT_IMG" "$FAT_WORK/files/"* ::/Big/
fat_file "after the folder.txt" 42

fat_finish
