#!/bin/bash
# safe-write.sh CLI: what the command line refuses before its first write, and
# the undo file, on real mounts, loop devices and file systems.
#
#   - an image mounted through FUSE (ntfs-3g, and lowntfs-3g when installed);
#   - a read-only loop device (losetup -r, as a write-protected card looks);
#   - a sparse image on a tmpfs without room for the blocks it would write;
#   - a second conversion of an image while the first one runs;
#   - convert --undo, then undo: the original SHA-256; a damaged undo file, an
#     undo file for another volume and one kept on the target are refused;
#   - convert, then undo TARGET from the undo data kept in the volume: the
#     original SHA-256; damaged undo data, a volume written to since and one
#     without undo data are refused;
#   - a volume of 4096-byte sectors converted and put back through a loop
#     device of 4096-byte sectors (losetup --sector-size 4096), a real 4K
#     block device, read back by fsck.fat and mtools; a volume of 512-byte
#     sectors on a 4K loop device is refused.
# Every refusal: `convert --dry-run` and `convert --yes` exit 1 with the
# reason on stderr, and the image's SHA-256 stays what it was.
# Exits 0 when everything that could run held, 1 on a failure, 77 when none
# of the machine-dependent checks could run (no FUSE, no loop devices, no
# tmpfs mounts: not root or a container without them).
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 CLI" >&2; exit 2; }
source "$(dirname "$0")/../support/private-var-log.sh"
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fixture=$root/tests/fat32/fixtures/convert/volume.img.xz
for tool in xz sha256sum script; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
mounts=()
loops=()
cleanup() {
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || fusermount -u "$m" 2>/dev/null; done
    for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failed=0
ran=0
fail() { echo "FAIL $*"; failed=1; }
skip() { echo "SKIP $*"; }
digest() { sha256sum < "$1" | cut -d' ' -f1; }
unpack() { xz -dc "$fixture" | cp --sparse=always /dev/stdin "$1"; }

extra=()
# refused NAME TEXT TARGET [IMAGE]: dry run and conversion exit 1 saying TEXT, and
# the image (IMAGE, by default TARGET) keeps its SHA-256.
refused() {
    local name=$1 text=$2 target=$3 image=${4:-$3}
    local before was_failed=$failed
    failed=0
    before=$(digest "$image")
    for mode in --dry-run --yes; do
        (cd "$work" && "$cli" convert --log "$work/log" $mode "${extra[@]}" "$target") \
            > "$work/out" 2> "$work/err" < /dev/null
        local status=$?
        [ $status -eq 1 ] || fail "$name: convert $mode exited $status: $(cat "$work/out" "$work/err")"
        grep -qF -- "$text" "$work/err" || fail "$name: convert $mode did not say '$text': $(cat "$work/err")"
    done
    [ "$(digest "$image")" = "$before" ] || fail "$name: the image changed"
    [ $failed -eq 0 ] && echo "ok   $name: $(head -c 200 "$work/err")"
    failed=$((failed | was_failed))
}

# FUSE mounts.
for driver in ntfs-3g lowntfs-3g; do
    if ! command -v $driver >/dev/null || [ ! -e /dev/fuse ]; then skip "$driver: not available"; continue; fi
    image=$work/fuse.img
    unpack "$image"
    mkdir -p "$work/mnt-$driver"
    if ! $driver "$image" "$work/mnt-$driver" 2>"$work/err"; then skip "$driver: cannot mount ($(cat "$work/err"))"; continue; fi
    mounts+=("$work/mnt-$driver")
    ran=1
    refused "$driver mount" "mounted through FUSE" "$image"
    fusermount -u "$work/mnt-$driver" || umount "$work/mnt-$driver"
done

# A read-only loop device.
image=$work/readonly.img
unpack "$image"
if loop=$(losetup -r -f --show "$image" 2>"$work/err"); then
    loops+=("$loop")
    ran=1
    refused "read-only loop device" "read-only" "$loop" "$image"
    losetup -d "$loop"
else
    skip "read-only loop device: losetup -r failed ($(cat "$work/err"))"
fi

# A full tmpfs: the sparse image fits, the blocks the conversion writes do not.
mkdir -p "$work/small"
if mount -t tmpfs -o size=16m tmpfs "$work/small" 2>"$work/err"; then
    mounts+=("$work/small")
    ran=1
    image=$work/small/full.img
    unpack "$image"
    # Leave 64 KiB free: less than the FATs alone.
    avail=$(( $(stat -f -c '%a * %S' "$work/small") ))
    fallocate -l $((avail - 65536)) "$work/small/filler" || fail "full tmpfs: cannot fill"
    refused "full tmpfs" "There is not enough space on the file system that holds $image" "$image"
    rm -f "$work/small/filler"
    (cd "$work" && "$cli" convert --log "$work/log" --yes "$image") > "$work/out" 2>&1 ||
        fail "full tmpfs: with room again the conversion failed: $(cat "$work/out")"
    umount "$work/small"
else
    skip "full tmpfs: cannot mount tmpfs ($(cat "$work/err"))"
fi

# Two conversions at once: the first waits at its question, holding the image.
image=$work/twice.img
unpack "$image"
mkfifo "$work/answer"
# script(1) gives it a terminal, as the question needs one; the answer comes
# through the fifo when the second run has been refused.
(cd "$work" && script -qefc "$(printf '%q ' "$cli" convert --log "$work/log1" "$image")" /dev/null) \
    < "$work/answer" > "$work/out1" 2>&1 &
first=$!
exec 7>"$work/answer"
for _ in $(seq 50); do grep -q '\[y/N\]' "$work/out1" && break; sleep 0.1; done
refused "second conversion" "in use by another conversion" "$image"
echo n >&7
exec 7>&-
wait $first
[ $? -eq 1 ] || fail "second conversion: the first one did not end as declined"

# The undo file: a finished conversion put back bit for bit.
image=$work/undo.img
unpack "$image"
before=$(digest "$image")
(cd "$work" && "$cli" convert --log "$work/log" --yes --undo "$work/undo.file" "$image") > "$work/out" 2>&1 ||
    fail "undo: convert --undo failed: $(cat "$work/out")"
[ "$(digest "$image")" != "$before" ] || fail "undo: the conversion changed nothing"
# An existing file is never overwritten: it may be another volume's undo file.
again=$work/again.img
unpack "$again"
extra=(--undo "$work/undo.file")
refused "convert --undo over an existing file" "exists already" "$again"
extra=()
cp "$work/undo.file" "$work/damaged.file"
printf '\x55' | dd of="$work/damaged.file" bs=1 seek=$(( $(stat -c %s "$work/undo.file") / 2 )) conv=notrunc 2>/dev/null
other=$work/other.img
unpack "$other"
truncate -s 80M "$other"
converted=$(digest "$image")
# The converted volume used afterwards: one FAT entry changed.
changed=$work/changed.img
cp --sparse=always "$image" "$changed"
reserved=$(od -An -tu2 -j14 -N2 "$changed" | tr -d ' ')
printf '\x07' | dd of="$changed" bs=1 seek=$((reserved * 512 + 12)) conv=notrunc 2>/dev/null
for case in "damaged:$work/damaged.file:$image:damaged" "other volume:$work/undo.file:$other:is not the volume" \
            "changed volume:$work/undo.file:$changed:has changed since" "on the target:$image:$image:cannot be on"; do
    IFS=: read -r name file target text <<< "$case"
    was=$(digest "$target")
    "$cli" undo "$file" "$target" > "$work/out" 2> "$work/err"
    [ $? -eq 1 ] || fail "undo $name: not refused"
    grep -qF "$text" "$work/err" || fail "undo $name: did not say '$text': $(cat "$work/err")"
    [ "$(digest "$target")" = "$was" ] || fail "undo $name: the target changed"
    echo "ok   undo refuses $name: $(cat "$work/err")"
done
[ "$(digest "$image")" = "$converted" ] || fail "undo: a refusal changed the converted image"
"$cli" undo "$work/undo.file" "$image" > "$work/out" 2>&1 || fail "undo: $(cat "$work/out")"
[ "$(digest "$image")" = "$before" ] && echo "ok   undo: the original SHA-256 is back" ||
    fail "undo: the original SHA-256 did not come back"
# The undo data kept in the volume: refused when damaged, when the FAT32
# volume was written to, or when there is none; else the original is back.
image=$work/kept.img
unpack "$image"
before=$(digest "$image")
(cd "$work" && "$cli" convert --log "$work/log" --yes "$image") > "$work/out" 2>&1 ||
    fail "kept undo data: convert failed: $(cat "$work/out")"
converted=$(digest "$image")
damaged=$work/kept-damaged.img
cp --sparse=always "$image" "$damaged"
# The locator (sector 15) names the undo data's first sector at byte 16.
first=$(od -An -tu8 -j$((15 * 512 + 16)) -N8 "$damaged" | tr -d ' ')
printf '\x55' | dd of="$damaged" bs=1 seek=$((first * 512 + 100)) conv=notrunc 2>/dev/null
changed=$work/kept-changed.img
cp --sparse=always "$image" "$changed"
reserved=$(od -An -tu2 -j14 -N2 "$changed" | tr -d ' ')
printf '\x07' | dd of="$changed" bs=1 seek=$((reserved * 512 + 12)) conv=notrunc 2>/dev/null
none=$work/kept-none.img
unpack "$none"
(cd "$work" && "$cli" convert --log "$work/log" --yes --no-undo "$none") > "$work/out" 2>&1 ||
    fail "kept undo data: convert --no-undo failed: $(cat "$work/out")"
for case in "damaged:$damaged:damaged" "changed volume:$changed:has changed since" "none:$none:holds no undo data"; do
    IFS=: read -r name target text <<< "$case"
    was=$(digest "$target")
    "$cli" undo "$target" > "$work/out" 2> "$work/err"
    [ $? -eq 1 ] || fail "undo TARGET, $name: not refused"
    grep -qF "$text" "$work/err" || fail "undo TARGET, $name: did not say '$text': $(cat "$work/err")"
    [ "$(digest "$target")" = "$was" ] || fail "undo TARGET, $name: the target changed"
    echo "ok   undo TARGET refuses $name: $(cat "$work/err")"
done
"$cli" undo "$image" > "$work/out" 2>&1 || fail "undo TARGET: $(cat "$work/out")"
[ "$(digest "$image")" = "$before" ] && echo "ok   undo TARGET: the original SHA-256 is back" ||
    fail "undo TARGET: the original SHA-256 did not come back"
fresh=$work/fresh.img
unpack "$fresh"
extra=(--undo "$fresh")
refused "convert --undo with the undo file on the target" "cannot be kept on" "$fresh"
extra=()
# Block devices of 4096-byte logical sectors.
sectors4k=$root/tests/e2e/volumes/sectors4k/volume.img.xz
image=$work/4k.img
xz -dc "$sectors4k" | cp --sparse=always /dev/stdin "$image"
if loop=$(losetup --sector-size 4096 -f --show "$image" 2>"$work/err"); then
    loops+=("$loop")
    ran=1
    before=$(digest "$image")
    bash "$here/record-ntfs.sh" "$image" > "$work/4k.manifest" || fail "4K loop device: record-ntfs.sh"
    if (cd "$work" && "$cli" convert --log "$work/log" --yes "$loop") > "$work/out" 2>&1; then
        losetup -d "$loop"
        if bash "$here/verify-fat.sh" "$image" "$work/4k.manifest" > "$work/verify" 2>&1; then
            echo "ok   4K loop device: converted, $(tail -1 "$work/verify")"
        else
            fail "4K loop device: the FAT32 volume differs: $(head -5 "$work/verify")"
        fi
        loop=$(losetup --sector-size 4096 -f --show "$image") && loops+=("$loop")
        "$cli" undo "$loop" > "$work/out" 2>&1 || fail "4K loop device: undo: $(cat "$work/out")"
        losetup -d "$loop"
        [ "$(digest "$image")" = "$before" ] && echo "ok   4K loop device: undo gives the original SHA-256" ||
            fail "4K loop device: undo did not give the original SHA-256"
    else
        losetup -d "$loop"
        fail "4K loop device: convert failed: $(cat "$work/out")"
    fi
    image=$work/512-on-4k.img
    unpack "$image"
    loop=$(losetup --sector-size 4096 -f --show "$image") && loops+=("$loop")
    refused "512-byte sectors on a 4K loop device" "smaller than the 4096-byte sectors of its disk" "$loop" "$image"
    losetup -d "$loop"
else
    skip "4K loop device: losetup --sector-size 4096 failed ($(cat "$work/err"))"
fi

exit_code=$failed
[ $failed -eq 0 ] && [ $ran -eq 0 ] && { echo "SKIP: no FUSE, loop device or tmpfs here"; exit 77; }
exit $exit_code
