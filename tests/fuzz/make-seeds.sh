#!/bin/bash
# Rebuilds tests/fuzz/seeds from the fixture volumes: one seed per volume,
# its metadata and some data of its compressed and sparse files (see
# cut-seed.py). Needs python3 and xz.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for image in "$root"/tests/fixtures/volumes/*/volume.img.xz "$root"/tests/e2e/volumes/*/volume.img.xz; do
  case_dir=$(dirname "$image")
  area=$(basename "$(dirname "$(dirname "$case_dir")")")
  name=$area-$(basename "$case_dir")
  # Larger than the fuzz target's volumes (128 MiB, FuzzEntry.h).
  (($(xz -l --robot "$image" | awk '$1 == "totals" { print $5 }') > 128 * 1024 * 1024)) && continue
  xz -dc "$image" >"$work/volume.img"
  python3 "$here/cut-seed.py" "$work/volume.img" "$here/seeds/$name"
done
ls -l "$here/seeds"
