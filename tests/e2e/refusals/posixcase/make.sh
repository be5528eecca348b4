#!/bin/bash
# Two POSIX names in one folder that differ only in letter case: NTFS keeps
# both, FAT32 could open only one of them, so the volume is refused, naming
# both.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

vz_begin 64M 512 -L CASES

vz_file "plain.txt" 3000
vz_dir "Shared"
vz_file "Shared/Report.txt" 1500
vz_file "Shared/report.txt" 2500
echo "'Report.txt' and 'report.txt' in one folder differ only in letter case" > "$VZ_CASE_DIR/expected.refusal"

vz_finish
