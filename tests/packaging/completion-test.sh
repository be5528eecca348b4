#!/bin/bash
# completion-test.sh PROGRAM: the bash completion in packaging/bash-completion
# against the program it completes. Its word lists are the ones PROGRAM's
# --help gives (commands, each command's options, operands, option values),
# every option value that is one of a few words has its words, and the
# completion function, run as bash-completion runs it, offers the right words
# for a table of command lines in a scratch folder.
set -uo pipefail
program=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
completion=$source_dir/packaging/bash-completion/vuzazeduvu
failed=0
fail() { echo "FAIL $*"; failed=1; }

"$source_dir/packaging/bash-completion/update-words" "$program" --check || fail "the word lists are not the help's"

source /usr/share/bash-completion/bash_completion || { echo "FAIL bash-completion is not installed"; exit 1; }
source "$completion"

# A scratch folder: two files, a folder, and a device folder holding a block
# device (mknod needs root: without it the device cases are left out), a
# character device and a plain file.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dev=$work/devices
mkdir -p "$work/here/sub" "$dev/mapper"
cd "$work/here" || exit 1
touch disk.img notes.txt "$dev/plain"
devices=false
if mknod "$dev/sdz" b 7 250 2>/dev/null && mknod "$dev/mapper/vg-lv" b 7 251 2>/dev/null &&
    mknod "$dev/tty9" c 4 9 2>/dev/null; then
    devices=true
else
    echo "note: no mknod here, the block device cases are left out"
fi
_vuzazeduvu_devices=$dev

# complete LINE: sets $got to what the function offers at the end of LINE,
# sorted, separated by spaces; LINE is split as readline splits it (at
# spaces, and "=" on its own).
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
    [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vuzazeduvu vuzazeduvu "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>"$work/stderr"
    [[ -s $work/stderr ]] && fail "'$1' wrote: $(cat "$work/stderr")"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
}

# The long options a help text lists (from its heading on, when one is given).
long_options() {
    sed -n "/^${2:-}/,\$p" <<<"$1" | grep -oE '^  (-[a-zA-Z0-9], |    )--[a-z-]+' | grep -oE -- '--[a-z-]+' |
        LC_ALL=C sort | paste -sd ' '
}

# An option value named other than FILE or N (FS, say) is one of a few
# words: the completion must offer them after the option, and the help must
# name each. (A value the help spells as its words, "fat32|ntfs", is offered
# as written.)
for entry in $_vuzazeduvu_values; do
    option=${entry%%=*} value=${entry#*=}
    [[ $value == FILE || $value == N || $value == *'|'* ]] && continue
    choices=_vuzazeduvu_choices_${option#--}
    choices=${choices//-/_}
    [[ -n ${!choices-} ]] || { fail "$option $value: no $choices in $completion"; continue; }
    for command in $_vuzazeduvu_commands; do
        help=$("$program" "$command" --help)
        grep -qE -- "^ .*$option $value" <<<"$help" || continue
        for word in ${!choices}; do
            grep -E -- "$option" <<<"$help" | grep -qw -- "$word" ||
                fail "$option offers '$word', which its help does not name"
        done
        complete_line "vuzazeduvu $command $option "
        [[ $got == "$(printf '%s\n' ${!choices} | LC_ALL=C sort | paste -sd ' ')" ]] ||
            fail "'vuzazeduvu $command $option ' offers [$got], not [${!choices}]"
    done
done

files='disk.img notes.txt sub'
# line | offered (sorted, "" for nothing) | why
cases=(
    "vuzazeduvu |convert tree undo|the commands"
    "vuzazeduvu u|undo|a command by its start"
    "vuzazeduvu --debug |convert tree undo|the commands after an option of every command"
    "vuzazeduvu convert --|$(long_options "$("$program" convert --help)")|convert's options and those of every command, as its help lists them"
    "vuzazeduvu tree --|$(long_options "$("$program" tree --help)")|tree's options, as its help lists them"
    "vuzazeduvu --|$(long_options "$("$program" --help)" "Options of every command:")|before a command: the options of every command"
    "vuzazeduvu convert --log |$files|a FILE value: files"
    "vuzazeduvu convert --undo=|$files|a FILE value given with ="
    "vuzazeduvu convert --undo=n|notes.txt|a FILE value begun after ="
    "vuzazeduvu convert --codepage ||a number: nothing to offer"
    "vuzazeduvu convert d|disk.img|TARGET: files"
    "vuzazeduvu convert --log x.log d|disk.img|TARGET after an option and its value"
    "vuzazeduvu convert disk.img ||convert takes one operand"
    "vuzazeduvu convert -- -||after --, a dash starts no option"
    "vuzazeduvu undo disk.img n|notes.txt|undo's second operand: a file"
    "vuzazeduvu undo a b ||undo takes two operands at most"
    "vuzazeduvu bogus ||after a word that is no command"
)
if $devices; then
    cases+=(
        "vuzazeduvu convert |$dev/sdz $files|TARGET: the block devices and the files"
        "vuzazeduvu tree $dev/|$dev/mapper $dev/sdz|inside the device folder: block devices and folders, not other devices or files"
        "vuzazeduvu convert $dev/mapper/|$dev/mapper/vg-lv|a block device in a subfolder"
        "vuzazeduvu convert --log |$files|a FILE value: no devices"
        "vuzazeduvu undo |$dev/sdz $files|undo's first operand may be TARGET"
    )
fi
for row in "${cases[@]}"; do
    IFS='|' read -r line expected why <<<"$row"
    complete_line "$line"
    [[ $got == "$expected" ]] || fail "$why: '$line' offers [$got], not [$expected]"
done

[ $failed -eq 0 ] && echo "ok   the completion's words are the help's, and ${#cases[@]} command lines complete"
exit $failed
