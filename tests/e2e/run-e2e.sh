#!/bin/bash
# run-e2e.sh CLI: whole conversions by the command line CLI, checked by the
# harness, and refusals that must leave the volume as it was.
#
# For every volume under volumes/ (volume.img.xz, made by its make.sh):
#   record-ntfs.sh, then `CLI convert --dry-run` (exit 0, image unchanged),
#   `CLI convert` on a pseudo-terminal answered "n" (exit 1, image unchanged),
#   `CLI convert --yes` (exit 0, the four status texts in order, the outcome,
#   then the count of named streams left out when there were any, each named
#   in the log), then verify-fat.sh and verify-tsk.sh, then `CLI undo` (the
#   image's SHA-256 from before the conversion; for volumes with old data in
#   their free clusters, the same manifest).
# For every refusal (refusals.list: a volume and a text the message must hold):
#   `CLI convert --dry-run` and `CLI convert --yes` both exit 1 with the text
#   on stderr, and the image's SHA-256 stays what it was.
# Exits 0 when everything holds, 1 otherwise, and 77 (skipped) when CLI has no
# convert command yet (it answers `convert --help` with a usage error).
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 CLI" >&2; exit 2; }
source "$(dirname "$0")/../support/private-var-log.sh"
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

"$cli" convert --help >/dev/null 2>&1
case $? in
    0) ;;
    2) echo "SKIP: engine not built (the command line has no convert command)"; exit 77 ;;
    *) echo "FAIL: $cli convert --help"; exit 1 ;;
esac
for tool in xz fls icat istat fsstat fsck.fat mdir mcopy mattrib mlabel python3 sha256sum; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Local time away from UTC, so that a time written as UTC shows.
export TZ=EST5EDT LC_ALL=C.UTF-8
failed=0
fail() { echo "FAIL $*"; failed=1; }

# Decompresses to a sparse file: the large volumes are mostly zeros.
unpack() { xz -dc "$1" | cp --sparse=always /dev/stdin "$2"; }
digest() { sha256sum < "$1" | cut -d' ' -f1; }

# convert ARGS... : runs CLI convert in $work with stdin from $work/answer.
convert() {
    (cd "$work" && "$cli" convert --log "$work/convert.log" "$@") \
        < "$work/answer" > "$work/out" 2> "$work/err"
}

statuses='Initialize NTFS directory struct...
Is converting NTFS to FAT32...
Process the Fat Table in the FAT32.
Converting NTFS to FAT32 is successful.'

# Volumes whose free clusters hold old data (deleted files): the undo data
# kept in the volume keeps what NTFS uses, and of its free clusters only those
# that held zeros, so undo gives these back as NTFS reads them (the same
# manifest), not bit for bit.
stale_free="crowded"

# VZ_E2E_ONLY="a b" limits the run to those volumes (while working on them).
for dir in "$here"/volumes/*/; do
    name=$(basename "$dir")
    [ -f "$dir/volume.img.xz" ] || continue
    [[ -z ${VZ_E2E_ONLY:-} || " $VZ_E2E_ONLY " == *" $name "* ]] || continue
    image=$work/$name.img
    unpack "$dir/volume.img.xz" "$image" || { fail "$name: cannot decompress"; continue; }
    bash "$here/record-ntfs.sh" "$image" > "$work/manifest" || { fail "$name: record-ntfs.sh"; continue; }
    before=$(digest "$image")

    : > "$work/answer"
    convert --dry-run "$image"
    rc=$?
    [ $rc -eq 0 ] || fail "$name: --dry-run exit $rc: $(head -3 "$work/err")"
    [ "$(digest "$image")" = "$before" ] || fail "$name: --dry-run changed the image"

    # The question is asked on a terminal only: answer it on a pseudo-terminal.
    (cd "$work" && python3 "$root/tests/cli/pty-run.py" --answer n --stdout "$work/out" -- \
        "$cli" convert --log "$work/convert.log" "$image") > "$work/err"
    rc=$?
    [ $rc -eq 1 ] || fail "$name: declined conversion exit $rc"
    grep -q "Convert NTFS to FAT32" "$work/err" || fail "$name: no details shown before asking"
    [ ! -s "$work/out" ] || fail "$name: the question or its answer went to stdout: $(head -3 "$work/out")"
    [ "$(digest "$image")" = "$before" ] || fail "$name: a declined conversion changed the image"

    : > "$work/answer"
    rm -f "$work/convert.log"
    start=$SECONDS
    convert --yes "$image"
    rc=$?
    if [ $rc -ne 0 ]; then
        fail "$name: convert exit $rc: $(head -3 "$work/err")"
        rm -f "$image"
        continue
    fi
    streams=$(awk -F'\t' '$1 == "streams" { print $2 }' "$work/manifest")
    [ "$(head -4 "$work/out")" = "$statuses" ] || fail "$name: status texts differ:$(sed 's/^/ | /' "$work/out")"
    [[ $(sed -n 5p "$work/out") =~ ^Converted\ \'$image\'\ to\ FAT32\ in\ [0-9.]+\ s:\ [0-9]+\ files,\ [0-9]+\ folders\.$ ]] ||
        fail "$name: no outcome line: $(sed -n 5p "$work/out")"
    tail_expected=
    if [ "${streams:-0}" -gt 0 ]; then
        tail_expected="$streams named streams (such as Zone.Identifier) were left out; the log names each."
    fi
    [ "$(tail -n +6 "$work/out")" = "$tail_expected" ] || fail "$name: after the outcome:$(tail -n +6 "$work/out" | sed 's/^/ | /')"
    logged=$(grep -c "has a named stream '.*' of [0-9]* bytes" "$work/convert.log")
    [ "$logged" -eq "${streams:-0}" ] || fail "$name: the log names $logged named streams, the volume has ${streams:-0}"
    if bash "$here/verify-fat.sh" "$image" "$work/manifest" > "$work/verify" 2>&1 &&
        bash "$here/verify-tsk.sh" "$image" "$work/manifest" >> "$work/verify" 2>&1; then
        echo "ok   $name: converted in $((SECONDS - start)) s; $(tail -2 "$work/verify" | paste -sd' ')"
    else
        fail "$name: the FAT32 volume differs:"
        head -20 "$work/verify" | sed 's/^/    /'
    fi
    "$cli" undo "$image" > "$work/out" 2>&1 || fail "$name: undo: $(head -3 "$work/out")"
    if [[ " $stale_free " == *" $name "* ]]; then
        bash "$here/record-ntfs.sh" "$image" > "$work/manifest.undone" 2>&1 &&
            cmp -s "$work/manifest" "$work/manifest.undone" || fail "$name: undo did not give back the NTFS volume"
    else
        [ "$(digest "$image")" = "$before" ] || fail "$name: undo did not give back the NTFS volume bit for bit"
    fi
    rm -f "$image"
done

# Refusals: each line "PATH<tab>TEXT", PATH relative to the source tree.
while IFS=$'\t' read -r path text; do
    [ -n "$path" ] && [ "${path#\#}" = "$path" ] || continue
    name=${path%/volume.img.xz}
    image=$work/refused.img
    if [ "$path" = "zeros" ]; then
        truncate -s 64M "$image"
    else
        unpack "$root/$path" "$image" || { fail "$name: cannot decompress"; continue; }
    fi
    before=$(digest "$image")
    : > "$work/answer"
    for mode in --dry-run --yes; do
        convert "$mode" "$image"
        rc=$?
        if [ $rc -ne 1 ]; then
            fail "$name $mode: exit $rc, expected 1 (refused)"
        elif ! grep -qF -- "$text" "$work/err" || [ ! -s "$work/err" ]; then
            fail "$name $mode: refused, but stderr lacks '$text': $(head -3 "$work/err")"
        fi
        [ "$(digest "$image")" = "$before" ] || fail "$name $mode: a refusal changed the image"
    done
    echo "ok   $name: refused, unchanged ($(head -1 "$work/err"))"
    rm -f "$image"
done < "$here/refusals.list"

exit $failed
