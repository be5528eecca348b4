#!/bin/bash
# make-undo-seeds.sh [BUILD]: writes the undo reader's seeds, undo-seeds/,
# from the conversion target's seeds whose volumes convert (plain,
# fragmented, compressed and sparse data), with make_undo_seeds from BUILD
# (default build/native).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/native}
rm -rf "$here/undo-seeds" && mkdir "$here/undo-seeds"
"$build/tests/fuzz/make_undo_seeds" "$here/seeds" "$here/undo-seeds" \
  e2e-demo e2e-fragments e2e-compressed e2e-sparse e2e-sparse-compressed-small
ls -l "$here/undo-seeds"
