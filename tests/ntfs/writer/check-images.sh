#!/bin/bash
# check-images.sh TOOL CLI [mixed|bigdir]: builds NTFS images from nothing
# with the engine's writer (tests/ntfs/writer/WriterImageToolPosix.cpp) and reads
# them back with tools written elsewhere:
#   mixed   every sector and cluster size the writer takes, with fragmented,
#           empty and resident files, nested and empty folders, long and
#           non-BMP names, DOS-name pairs, times and attributes, a file whose
#           runs need extension records and a folder of 600 items;
#   bigdir  one folder of 65,534 files (an index tree three levels deep).
# Each image must pass ntfsfix -n and check-image.py (The Sleuth Kit,
# ntfs-3g's tools, libfsntfs, our reader); the mixed images' $UpCase and
# $AttrDef must equal what mkntfs writes. Skipped (77) without the tools.
# With --writer-only (the sanitizer build) only the writer runs, and the tool
# still fails on a write into a cluster in use.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 TOOL CLI [mixed|bigdir] [--writer-only]" >&2; exit 2; }
tool=$1
cli=$2
scenario=${3:-mixed}
writer_only=0
[ "${4:-}" = --writer-only ] && writer_only=1
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

if ((!writer_only)); then
    for command in ntfsfix ntfscat ntfsinfo mkntfs fls icat istat; do
        command -v "$command" >/dev/null || { echo "skipped: no $command"; exit 77; }
    done
    /usr/bin/python3 -c 'import pyfsntfs' 2>/dev/null || { echo "skipped: no python3-libfsntfs"; exit 77; }
    # What mkntfs writes into the two tables every NTFS 3.1 volume carries.
    truncate -s 16M "$work/reference.img"
    mkntfs -F -f -q "$work/reference.img" >/dev/null 2>&1
    icat "$work/reference.img" 10 >"$work/upcase.ref"
    icat "$work/reference.img" 4 >"$work/attrdef.ref"
fi

check() {
    local name=$1 sector=$2 cluster=$3 files=${4:-}
    local image=$work/$name.img out=$work/$name
    echo "== $name: $sector-byte sectors, $cluster-byte clusters"
    if ! "$tool" "$scenario" "$sector" "$cluster" "$image" "$out" $files; then
        echo "FAIL $name: the writer refused or wrote into clusters in use"
        failed=1
        return
    fi
    if ((writer_only)); then
        rm -rf "$image" "$out"
        return
    fi
    if ! ntfsfix -n "$image" >"$out/ntfsfix.log" 2>&1; then
        echo "FAIL $name: ntfsfix -n"
        cat "$out/ntfsfix.log"
        failed=1
    fi
    if [ "$scenario" = mixed ]; then
        cmp -s <(icat "$image" 10) "$work/upcase.ref" || { echo "FAIL $name: \$UpCase is not mkntfs's"; failed=1; }
        cmp -s <(icat "$image" 4) "$work/attrdef.ref" || { echo "FAIL $name: \$AttrDef is not mkntfs's"; failed=1; }
    fi
    /usr/bin/python3 "$here/check-image.py" "$image" "$out" "$cli" || failed=1
    rm -rf "$image" "$out"
}

if [ "$scenario" = mixed ]; then
    check s512-c512 512 512
    check s512-c1024 512 1024
    check s512-c4096 512 4096
    check s512-c64k 512 65536
    check s4096-c4096 4096 4096
    check s4096-c64k 4096 65536
else
    check big-folder 512 4096 65534
fi
exit $failed
