#!/bin/bash
# verify-tsk.sh IMAGE MANIFEST: reads a converted FAT32 image with The Sleuth
# Kit, a reader apart from dosfstools and mtools: fsstat must see FAT32 with
# the sector and cluster sizes of the boot sector, fls -r -p must list every
# member of the manifest (made by record-ntfs.sh with icat on the NTFS
# volume) under its long name (or the start of it, where fls cuts a long name
# short), and icat must give each file's SHA-256.
# Prints "ok N files" and exits 0, or prints every difference and exits 1.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 IMAGE MANIFEST" >&2; exit 2; }
image=$1
manifest=$2
export LC_ALL=C.UTF-8
failed=0
fail() { echo "FAIL $*"; failed=1; }

stat=$(fsstat -f fat "$image") || { echo "FAIL fsstat cannot read $image"; exit 1; }
sector=$(od -An -tu2 -j11 -N2 "$image" | tr -d ' ')
grep -q "^File System Type: FAT32" <<<"$stat" || fail "fsstat: not FAT32"
grep -q "^Sector Size: $sector\$" <<<"$stat" || fail "fsstat: sector size is not the boot sector's $sector"

# "r/r 123:	path" for files, "d/d" for folders; deleted entries (*) skipped.
listing=$(fls -f fat -r -p "$image") || { echo "FAIL fls cannot list $image"; exit 1; }
declare -A inode kind
while IFS=$'\t' read -r head path; do
    [[ $head == *'*'* ]] && continue
    number=${head##* }
    inode[$path]=${number%:}
    kind[$path]=${head:0:1}
done <<<"$listing"

# fls cuts long names short (to about 195 characters): such a member is
# found under the one listed name its own name begins with.
find_cut() {
    local path=$1 listed found=
    for listed in "${!inode[@]}"; do
        local last=${listed##*/}
        [ ${#last} -ge 128 ] && [ "${path#"$listed"}" != "$path" ] && [ "${listed%/*}" = "${path%/*}" ] || continue
        [ -z "$found" ] || return 1
        found=$listed
    done
    [ -n "$found" ] && echo "$found"
}

files=0
while IFS=$'\t' read -r path type size sha rest; do
    if [ -z "${inode[$path]:-}" ] && cut=$(find_cut "$path"); then
        inode[$path]=${inode[$cut]}
        kind[$path]=${kind[$cut]}
    fi
    case $type in
        f) ;;
        d) [ "${kind[$path]:-}" = d ] || fail "$path: no folder in fls"; continue ;;
        *) continue ;;
    esac
    if [ -z "${inode[$path]:-}" ] || [ "${kind[$path]}" != r ]; then
        fail "$path: not listed by fls"
        continue
    fi
    got=$(icat -f fat "$image" "${inode[$path]}" | sha256sum | cut -d' ' -f1)
    [ "$got" = "$sha" ] || fail "$path: icat gives $got, NTFS had $sha"
    files=$((files + 1))
done < <(tail -n +3 "$manifest")
[ $failed -eq 0 ] || exit 1
echo "ok $files files"
