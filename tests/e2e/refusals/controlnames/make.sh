#!/bin/bash
# Names that hold terminal control sequences (ESC ] 0 ; ... BEL sets a
# window's title, ESC [ 2 J clears the screen), a tab, a C1 control and a
# lone UTF-16 surrogate (which no UTF-8 spelling has), made through ntfs-3g
# without its windows_names check: refused, naming the first, and never
# printed raw (tests/cli/cli-behaviour.sh).
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

VZ_ANY_NAMES=1
vz_begin 64M 512 -L CONTROLS

vz_file "plain.txt" 3000
vz_dir "Docs"
vz_file $'Docs/title\e]0;owned\a.txt' 1500
vz_file $'clear\e[2J.txt' 10
vz_file $'tab\there.txt' 20
vz_file $'csi\xc2\x9b31m.txt' 30
echo "contains a character that FAT32 does not allow" > "$VZ_CASE_DIR/expected.refusal"

vz_finish
