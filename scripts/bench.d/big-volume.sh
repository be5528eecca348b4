#!/bin/bash
# big-volume.sh CLI DIR [RUNS]: the conversion of a sparse 12 TiB volume of
# 4096-byte sectors and 64 KiB clusters with a small tree (mkntfs, then 100
# files in 10 folders through ntfs-3g), as by default with its undo data kept
# in the volume, timed side by side with dd writing as many bytes (the blocks
# the conversion adds to the image, which it reserves before writing) with a
# flush at its end, as the conversion flushes: through
# the page cache (conv=fsync), and past it (oflag=direct, as the conversion
# writes its large aligned writes). Each of RUNS (3) rounds converts a fresh
# sparse copy; prints each round and the medians: the conversion's time and
# peak memory, dd's times and the ratio to each.
# A measurement, not a test. Needs root (FUSE) and a file system that holds
# a 12 TiB sparse file (ext4 does) with room for about 2 GiB.
set -euo pipefail
cli=$1 dir=$2 runs=${3:-3}
mkdir -p "$dir"
base=$dir/big-12t.img
if [[ ! -f $base.done ]]; then
  rm -f "$base"
  truncate -s 12T "$base"
  mkntfs -f -q -F -s 4096 -c 65536 -L BIG12T "$base" >/dev/null 2>&1
  mnt=$(mktemp -d)
  ntfs-3g "$base" "$mnt"
  python3 - "$mnt" <<'PY'
import os, sys
for d in range(10):
    folder = os.path.join(sys.argv[1], "Folder %d" % d)
    os.mkdir(folder)
    for f in range(10):
        with open(os.path.join(folder, "File %d.txt" % f), "wb") as out:
            out.write(b"%d %d " % (d, f) * (1000 * (f + 1)))
PY
  umount "$mnt"
  rmdir "$mnt"
  touch "$base.done"
fi

image=$dir/big-12t-run.img
out=$dir/dd.out
conv_times=() dd_times=() direct_times=() rss=() ratios=() direct_ratios=()
for ((i = 1; i <= runs; i++)); do
  rm -f "$image" "$out"
  cp --sparse=always "$base" "$image"
  sync
  before=$(du -B1 "$image" | cut -f1)
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$dir/time.txt" "$cli" convert --yes --log "$dir/big.log" "$image" >/dev/null
  conv=$(echo "$(date +%s.%N) - $start" | bc)
  kib=$(tail -1 "$dir/time.txt")
  bytes=$(( $(du -B1 "$image" | cut -f1) - before ))
  sync
  count=$(( (bytes + 1048575) / 1048576 ))
  start=$(date +%s.%N)
  dd if=/dev/zero of="$out" bs=1M count=$count conv=fsync status=none
  ddt=$(echo "$(date +%s.%N) - $start" | bc)
  rm -f "$out"
  sync
  start=$(date +%s.%N)
  dd if=/dev/zero of="$out" bs=1M count=$count oflag=direct conv=fsync status=none
  direct=$(echo "$(date +%s.%N) - $start" | bc)
  ratio=$(echo "scale=2; $conv / $ddt" | bc)
  direct_ratio=$(echo "scale=2; $conv / $direct" | bc)
  printf 'run %d: convert %.2f s, peak %d MiB; %d MiB by dd %.2f s (ratio %s), direct %.2f s (ratio %s)\n' \
    "$i" "$conv" $((kib / 1024)) $((bytes >> 20)) "$ddt" "$ratio" "$direct" "$direct_ratio"
  conv_times+=("$conv") dd_times+=("$ddt") direct_times+=("$direct") rss+=("$kib")
  ratios+=("$ratio") direct_ratios+=("$direct_ratio")
done
rm -f "$image" "$out"
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
printf '12 TiB of 4096-byte sectors, 64 KiB clusters (medians of %d): convert %s s, peak %d MiB; dd %s s (ratio %s), direct %s s (ratio %s)\n' \
  "$runs" "$(median "${conv_times[@]}")" $(($(median "${rss[@]}") / 1024)) "$(median "${dd_times[@]}")" \
  "$(median "${ratios[@]}")" "$(median "${direct_times[@]}")" "$(median "${direct_ratios[@]}")"
