#!/bin/bash
# A POSIX name with a character FAT32 does not allow in names ('?'), made
# through ntfs-3g without its windows_names check: refused, naming it.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

VZ_ANY_NAMES=1
vz_begin 64M 512 -L CHARS

vz_file "plain.txt" 3000
vz_dir "Docs"
vz_file "Docs/what?.txt" 1500
echo "The name 'what?.txt' contains a character that FAT32 does not allow" > "$VZ_CASE_DIR/expected.refusal"

vz_finish
