#!/bin/bash
# Win32-only names, as Windows makes them when it creates no short names:
# files made by ntfs-3g without DOS names carry POSIX names, which ntfs-patch.py
# then turns into Win32 names in the records and the directory indexes. The
# conversion has to generate every short name: "~N" tails counted per basis,
# extensions cut to three characters, spaces and extra dots dropped, invalid
# characters replaced, and a name that is itself 8.3 apart from case.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

vz_begin 64M 512 -L WIN32

vz_file "Quarterly Report 2020.docx" 14000
vz_file "Quarterly Report 2021.docx" 9000
vz_file "Quarterly Review.docx" 300
vz_file "photo.jpeg" 40000
vz_file "readme.txt" 80
vz_file "Mixed.Txt" 120
vz_file "archive.tar.gz" 7000
vz_file "a+b=c;d[1].txt" 50
vz_dir "My Documents"
vz_dir "My Documents/Letters"
vz_file "My Documents/Letters/letter to the bank.txt" 2200
vz_file "My Documents/Letters/letter to the bank (copy).txt" 2200
vz_file "My Documents/Letters/Ünïcödé nämé.txt" 900
# One item that keeps its DOS name beside Win32-only neighbours.
vz_file "My Documents/Long Name With DOS.txt" 1000 LONGNA~1.TXT
vz_file "My Documents/Long Name Without.txt" 1000

vz_fix_times
vz_umount
python3 "$VZ_VOLUMES_DIR/ntfs-patch.py" "$VZ_IMG" win32-names >/dev/null
ntfsfix -n "$VZ_IMG" >/dev/null
ntfsls -a -R "$VZ_IMG" >/dev/null
fls -r "$VZ_IMG" >/dev/null
xz -9e --threads=1 -c "$VZ_IMG" > "$VZ_CASE_DIR/volume.img.xz"
bash "$VZ_VOLUMES_DIR/tsk-tree.sh" "$VZ_IMG" > "$VZ_CASE_DIR/expected.tree"
echo "$VZ_CASE: $(stat -c %s "$VZ_IMG") bytes, $(stat -c %s "$VZ_CASE_DIR/volume.img.xz") compressed"
