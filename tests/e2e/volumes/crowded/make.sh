#!/bin/bash
# No label, and data everywhere: the volume is filled to the last cluster,
# then every third file is deleted and new files take the holes, so that file
# data lies at the volume's start, where the FAT32 reserved area, the FATs and
# cluster 2 (the root directory) go, and has to move. Directories that fill
# their FAT32 clusters exactly (512-byte clusters hold 16 entries): the root
# with 16 plain 8.3 names (13 files and 3 folders) and no label, EXACT1 with "." and ".." and 14, and
# EXACT2 with 30.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

vz_begin 64M 512

for i in $(seq -w 1 13); do printf 'ROOT%s.TXT\t%d\tROOT%s.TXT\n' "$i" $((10#$i * 97 % 1900)) "$i"; done | vz_files
vz_dir EXACT1 EXACT1
for i in $(seq -w 1 14); do printf 'EXACT1/F%s.BIN\t%d\tF%s.BIN\n' "$i" $((10#$i * 53 % 3000)) "$i"; done | vz_files
vz_dir EXACT2 EXACT2
for i in $(seq -w 1 30); do printf 'EXACT2/G%s.BIN\t%d\tG%s.BIN\n' "$i" $((10#$i * 211 % 5000)) "$i"; done | vz_files

# Fill: 1 MiB files until the volume is full, the last one cut short.
mkdir "$VZ_MNT/FILL"
vz_dos FILL FILL
(cd "$VZ_MNT/FILL" && python3 - <<'PY'
import errno, os
i = 0
while True:
    name = "F%03d.DAT" % i
    data = (("%s block " % name).encode() + b"x" * 512)[:511] + b"\n"
    try:
        with open(name, "wb") as f:
            # Named while the record is whole; ntfs-3g creates POSIX names,
            # which the converter refuses.
            os.setxattr(name, "system.ntfs_dos_name", name.encode())
            for _ in range(2048):
                f.write(data)
    except OSError as e:
        if e.errno != errno.ENOSPC:
            raise
        break
    i += 1
for j in range(0, i, 3):
    os.unlink("F%03d.DAT" % j)
PY
)
for i in $(seq 1 8); do printf 'FILL/NEW%02d.DAT\t%d\tNEW%02d.DAT\n' "$i" $((10#$i * 150000)) "$i"; done | vz_files

vz_finish
