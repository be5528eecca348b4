#!/bin/bash
# Hard links, as in the reader's fixture but on a volume FAT32 can hold:
# a non-resident file reached through three entries in two directories, a
# resident one linked from the root. Every further link is a POSIX name.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

vz_begin 64M 512 -L LINKS

vz_dir First FIRST
vz_dir "Second Folder" SECOND~1
vz_file "First/shared document.txt" 90000 SHARED~1.TXT
ln "$VZ_MNT/First/shared document.txt" "$VZ_MNT/Second Folder/linked copy.txt"
ln "$VZ_MNT/First/shared document.txt" "$VZ_MNT/First/another name.txt"
vz_file "First/SMALL.TXT" 100 SMALL.TXT
ln "$VZ_MNT/First/SMALL.TXT" "$VZ_MNT/SMALL.TXT"
vz_file "alone.txt" 5000 ALONE.TXT

vz_finish
