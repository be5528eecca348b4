#!/bin/bash
# Measures the FAT32 reader on a volume of FOLDERS folders of FILES empty
# files each (default 1000 x 1000: a million files with long names), made by
# mkfs.fat and mtools in a sparse file: the time and peak memory of
# `vuzazeduvu tree` reading it. Not part of the test run (making the volume
# takes minutes).
#   tests/fat32/measure-many.sh build/native/cli/vuzazeduvu [FOLDERS [FILES]]
set -euo pipefail
cli=$(realpath "$1")
folders=${2:-1000}
files=${3:-1000}
export mtools_skip_check=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
image=$work/many.img
truncate -s 600M "$image"
mkfs.fat -F 32 -s 8 "$image" >/dev/null
mkdir "$work/files"
for i in $(seq -w 1 "$files"); do : >"$work/files/$i member file.txt"; done
for f in $(seq -w 1 "$folders"); do
    mmd -i "$image" "::/folder $f"
    mcopy -i "$image" "$work/files/"* "::/folder $f/"
done
/usr/bin/time -f "%e s, %M KiB peak" "$cli" tree "$image" >"$work/listing"
echo "$(wc -l <"$work/listing") items listed"
