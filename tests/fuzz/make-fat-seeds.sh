#!/bin/bash
# Rebuilds tests/fuzz/fat-seeds from the FAT32 volumes under
# tests/fat32/volumes that fit the fuzz target's 128 MiB and give a seed of
# at most 256 KiB (cut-fat-seed.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/fat-seeds"
for image in "$root"/tests/fat32/volumes/*/volume.img.xz; do
  name=$(basename "$(dirname "$image")")
  [ -e "$(dirname "$image")/volume.size" ] && continue  # kept as its head only: larger
  (($(xz -l --robot "$image" | awk '$1 == "totals" { print $5 }') > 128 * 1024 * 1024)) && continue
  xz -dc "$image" >"$work/volume.img"
  python3 "$here/cut-fat-seed.py" "$work/volume.img" "$work/seed"
  # A seed of megabytes (the 20,000-file folder) is too large to mutate.
  (($(stat -c %s "$work/seed") <= 256 * 1024)) && cp "$work/seed" "$here/fat-seeds/$name"
done
ls -l "$here/fat-seeds"
