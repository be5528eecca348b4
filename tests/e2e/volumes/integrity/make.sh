#!/bin/bash
# Files as Windows leaves them, which a conversion must give back exactly as
# NTFS reads them:
# - valid data lengths below the data size (after SetEndOfFile, preallocation,
#   interrupted downloads): NTFS reads zeros past them, while the clusters
#   still hold the old bytes written here first;
# - clusters allocated past the end of the data (preallocation), which the
#   FAT32 chain must leave out;
# - hard links whose directory entries and $FILE_NAMEs carry other times and
#   attributes than $STANDARD_INFORMATION, the file's own;
# - two links of one file in one folder, both beside the file's one DOS name;
# - names beyond ASCII, as DOS names and as long names (code page 437);
# - named streams (Zone.Identifier), which FAT32 cannot hold;
# - a hiberfil.sys that Windows has resumed from ("wake").
# Every POSIX name is made a Win32 name afterwards, as Windows names files.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

vz_begin 64M 512 -L INTEGRITY

vz_dir "Valid Length" VALIDL~1
vz_file "Valid Length/half written.bin" 20000
vz_file "Valid Length/never written.bin" 3000
vz_file "Valid Length/cluster aligned.bin" 9000
vz_file "Valid Length/preallocated.bin" 20000
vz_file "Valid Length/preallocated part written.bin" 20000
half=$(stat -c %i "$VZ_MNT/Valid Length/half written.bin")
never=$(stat -c %i "$VZ_MNT/Valid Length/never written.bin")
aligned=$(stat -c %i "$VZ_MNT/Valid Length/cluster aligned.bin")
prealloc=$(stat -c %i "$VZ_MNT/Valid Length/preallocated.bin")
partial=$(stat -c %i "$VZ_MNT/Valid Length/preallocated part written.bin")

vz_dir Links LINKS
vz_dir "Links/Copies" COPIES
vz_file "Links/report.txt" 7000
ln "$VZ_MNT/Links/report.txt" "$VZ_MNT/Links/Copies/report link.txt"
ln "$VZ_MNT/Links/report.txt" "$VZ_MNT/report at the root.txt"
report=$(stat -c %i "$VZ_MNT/Links/report.txt")
vz_file "Links/long name one.txt" 1500 LONGNA~1.TXT
ln "$VZ_MNT/Links/long name one.txt" "$VZ_MNT/Links/long name two.txt"

vz_dir Namen NAMEN
vz_file "Namen/ÄRGER.TXT" 100 "ÄRGER.TXT"
vz_file "Namen/ÄÄÄÄ1.TXT" 110 "ÄÄÄÄ1.TXT"
vz_file "Namen/ÄÄÄÄ2.TXT" 120 "ÄÄÄÄ2.TXT"
vz_file "Namen/Łódź.txt" 130 "ŁÓDŹ.TXT"
vz_file "Namen/Ärger über alles.txt" 140
vz_file "Namen/café crème.txt" 150

vz_dir Downloads DOWNLO~1
vz_file "Downloads/setup.exe" 6000 SETUP.EXE
setfattr -n user.Zone.Identifier -v "[ZoneTransfer]\015\012ZoneId=3\015\012" "$VZ_MNT/Downloads/setup.exe"
vz_file "Downloads/notes.txt" 800 NOTES.TXT
setfattr -n user.Zone.Identifier -v "[ZoneTransfer]\015\012ZoneId=3\015\012" "$VZ_MNT/Downloads/notes.txt"
setfattr -n user.summary -v "0x$(printf 'summary %.0s' $(seq 100) | xxd -p | tr -d '\n')" "$VZ_MNT/Downloads/notes.txt"

printf 'wake' > "$VZ_MNT/hiberfil.sys"
vz_data hiberfil 4000 >> "$VZ_MNT/hiberfil.sys"
vz_dos hiberfil.sys HIBERFIL.SYS

vz_patches() {
    python3 "$VZ_VOLUMES_DIR/ntfs-patch.py" "$VZ_IMG" win32-names >/dev/null
    vz_patch init-size "$half" 5000
    vz_patch init-size "$never" 0
    vz_patch init-size "$aligned" 4096
    vz_patch data-size "$prealloc" 3000
    vz_patch data-size "$partial" 7000
    vz_patch init-size "$partial" 2000
    # Changed through none of its names since the directories were written:
    # 2021-03-04 05:06:07 UTC, read-only and archive.
    vz_patch si-times "$report" $(( (1614834367 + 11644473600) * 10000000 ))
    vz_patch si-flags "$report" 21
}

vz_finish
