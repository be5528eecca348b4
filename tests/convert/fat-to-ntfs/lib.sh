# Shared by the scripts that run the command line's FAT32 to NTFS conversion:
#   need_tools [COMMAND...]  77 unless the checks' tools (and these) are here
#   begin_with_cli "$@"      takes the one argument CLI (usage error else), skips
#                            (77) unless CLI converts to NTFS and the checks can
#                            run, and sets cli, work (a folder removed at exit)
#                            and failed=0
#   unpack_fat FIXTURE OUT   a FAT32 fixture volume (volume.img.xz, and
#                            volume.size for one kept only in part), sparse
#   content_digest IMAGE     content-digest.py: a SHA-256 of the bytes that
#                            reads only what a sparse image holds
#   manifest IMAGE OUT       fat-manifest.py
#   check_ntfs [--in-place] IMAGE MANIFEST  check-ntfs.py
# FAT keeps local time: every conversion and check runs under TZ=UTC.
set -euo pipefail
export TZ=UTC LC_ALL=C.UTF-8 mtools_skip_check=1
F2N_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
F2N_SOURCE=$(cd "$F2N_HERE/../../.." && pwd)
F2N_PYTHON=/usr/bin/python3

need_tools() {
    local command
    for command in mkfs.fat fsck.fat mcopy mdir mattrib mshowfat minfo mlabel ntfs-3g fls icat ntfsfix xz "$@"; do
        command -v "$command" >/dev/null || { echo "skipped: no $command"; exit 77; }
    done
    "$F2N_PYTHON" -c 'import pyfsntfs' 2>/dev/null || { echo "skipped: no python3-libfsntfs"; exit 77; }
    { ((EUID == 0)) && [ -c /dev/fuse ]; } || { echo "skipped: an ntfs-3g mount needs root and /dev/fuse"; exit 77; }
}

need_converter() {
    local cli=$1
    need_tools
    "$cli" convert --help 2>&1 | grep -q -- '--to' || { echo "skipped: $cli has no convert --to ntfs"; exit 77; }
}

begin_with_cli() {
    [ $# -eq 1 ] || { echo "usage: $0 CLI" >&2; exit 2; }
    cli=$1
    need_converter "$cli"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    failed=0
}

unpack_fat() {
    local fixture=$1 out=$2
    xz -dc "$fixture/volume.img.xz" | cp --sparse=always /dev/stdin "$out"
    [ -f "$fixture/volume.size" ] && truncate -s "$(cat "$fixture/volume.size")" "$out"
    return 0
}

content_digest() { "$F2N_PYTHON" "$F2N_HERE/content-digest.py" "$1"; }
manifest() { "$F2N_PYTHON" "$F2N_HERE/fat-manifest.py" "$1" "$2"; }
check_ntfs() { "$F2N_PYTHON" "$F2N_HERE/check-ntfs.py" "$@"; }
