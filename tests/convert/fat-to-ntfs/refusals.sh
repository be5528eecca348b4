#!/bin/bash
# refusals.sh CLI: every volume in refusals.list, whose fault fsck.fat -n
# confirms, is refused by convert --to ntfs, in a dry run and with --yes,
# with exit 1 and a message naming the fault, and left bit-identical.
# Skipped (77) until the command line converts to NTFS, or without the tools.
. "$(dirname "$0")/lib.sh"
begin_with_cli "$@"

while IFS=$'\t' read -r name fsck_says refusal; do
    [[ -z $name || $name == \#* ]] && continue
    bad=0
    image=$work/$name.img
    xz -dc "$F2N_HERE/refusals/$name.img.xz" >"$image"
    original=$(content_digest "$image")
    # The oracle first: dosfstools must see the same fault (or none).
    if [ "$fsck_says" = - ]; then
        fsck.fat -n "$image" >"$work/fsck.txt" 2>&1 || { echo "FAIL $name: fsck.fat -n finds a fault"; bad=1; }
    elif fsck.fat -n "$image" >"$work/fsck.txt" 2>&1 || ! grep -Eq "$fsck_says" "$work/fsck.txt"; then
        echo "FAIL $name: fsck.fat -n does not say: $fsck_says"
        bad=1
    fi
    for mode in --dry-run --yes; do
        status=0
        "$cli" convert --to ntfs "$mode" --log "$work/log" "$image" >"$work/out" 2>&1 || status=$?
        if ((status != 1)); then
            echo "FAIL $name $mode: exit $status, expected 1"
            bad=1
        elif ! grep -Eq "$refusal" "$work/out"; then
            echo "FAIL $name $mode: the refusal does not say: $refusal"
            bad=1
        fi
        [ "$(content_digest "$image")" = "$original" ] || { echo "FAIL $name $mode: the image changed"; bad=1; }
        ((bad)) && sed 's/^/    /' "$work/out"
    done
    ((bad)) && failed=1 || echo "pass: $name: $(grep -E -m1 "$refusal" "$work/out")"
done <"$F2N_HERE/refusals.list"
exit $failed
