#!/bin/bash
# Names as Linux writes them: ntfs-3g gives a file it creates one POSIX name
# and no DOS name. Here nearly every item is named so: files and folders,
# names that are 8.3 names in lower or upper case, long and Unicode names
# (within the Basic Multilingual Plane: mtools, which reads the result, shows
# a surrogate pair as two '_'), names that differ only in case in different
# folders, and one Win32 + DOS pair among them. The command line
# converts them, generating their short names.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

vz_begin 64M 512 -L POSIX

vz_file "plain.txt" 3000
vz_file "README" 700
vz_file "Mixed Case Name.TXT" 1200
vz_file "a+b=c;d[1].txt" 50
vz_file "dots.in.the.name.tar.gz" 9000
vz_file "With DOS Name.txt" 400 WITHDO~1.TXT
vz_dir "Folder"
vz_file "Folder/only a posix name.txt" 700
vz_file "Folder/Report.txt" 1500
vz_dir "Linux Folder"
vz_file "Linux Folder/report.txt" 2500
vz_file "Linux Folder/Ünïcödé nämé.txt" 900
vz_file "Linux Folder/日本語のファイル名.txt" 800
vz_file "Linux Folder/Ελληνικά ονόματα.txt" 60
vz_dir "Linux Folder/deeper"
vz_file "Linux Folder/deeper/$(printf 'long name %.0s' {1..20})end.txt" 5000
vz_file "Linux Folder/deeper/empty" 0

vz_finish
