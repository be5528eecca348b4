#!/bin/bash
# cli-behaviour.sh CLI: the command line as a user meets it, on a terminal
# (through pty-run.py) and off one: what is refused and how, where the
# question and the messages go, the progress line and the outcome, options
# anywhere, and the log file.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 CLI" >&2; exit 2; }
source "$(dirname "$0")/../support/private-var-log.sh"
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
pty() { python3 "$here/pty-run.py" "$@"; }
for tool in xz python3 mkfs.fat mkfs.ext4 sha256sum mkntfs istat; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
failed=0
fail() { echo "FAIL $*"; failed=1; }
digest() { sha256sum < "$1" | cut -d' ' -f1; }
ntfs() { xz -dc "$root/tests/e2e/volumes/demo/volume.img.xz" | cp --sparse=always /dev/stdin "$1"; }
# run NAME ARGS...: the command line in the folder $work/NAME (made empty),
# stdin from /dev/null, stdout and stderr into $work/out and $work/err.
run() {
    local dir=$work/$1
    shift
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && "$cli" "$@") </dev/null >"$work/out" 2>"$work/err"
}

# --- Input that is not NTFS: one sentence naming it, and no question. -------
python3 -c 'import random, sys; random.seed(15); sys.stdout.buffer.write(random.randbytes(4 << 20))' \
    >"$work/random.img"
: >"$work/empty.img"
truncate -s 40M "$work/fat32.img" && mkfs.fat -F 32 -n OTHER "$work/fat32.img" >/dev/null
truncate -s 8M "$work/ext4.img" && mkfs.ext4 -q -F "$work/ext4.img"
ntfs "$work/converted.img"
run converted convert --yes --log "$work/first.log" "$work/converted.img" ||
    fail "the demo volume did not convert: $(cat "$work/err")"
for kind in random empty fat32 ext4 converted; do
    image=$work/$kind.img
    before=$(digest "$image")
    for args in "convert --yes" "convert --dry-run" "tree"; do
        expected="vuzazeduvu: '$image' is not an NTFS volume (no NTFS boot sector)."
        # A FAT32 volume converts the other way only when asked to.
        { [ $kind = fat32 ] || [ $kind = converted ]; } &&
            expected="vuzazeduvu: '$image' is a FAT32 volume; add --to ntfs to convert it to NTFS."
        [ "$args" = tree ] &&
            expected="vuzazeduvu: '$image' is neither an NTFS nor a FAT32 volume (no NTFS or FAT32 boot sector)."
        run notntfs $args "$image"
        rc=$?
        # tree lists FAT32 volumes too.
        if [ "$args" = tree ] && { [ $kind = fat32 ] || [ $kind = converted ]; }; then
            [ $rc -eq 0 ] && [ ! -s "$work/err" ] || fail "$kind, tree: exit $rc: $(cat "$work/err")"
            [ $kind = fat32 ] || [ -s "$work/out" ] || fail "$kind, tree: listed nothing"
            continue
        fi
        [ $rc -eq 1 ] || fail "$kind, $args: exit $rc, expected 1"
        [ "$(cat "$work/err")" = "$expected" ] || fail "$kind, $args: stderr is: $(cat "$work/err")"
        [ ! -s "$work/out" ] || fail "$kind, $args: stdout is not empty: $(head -3 "$work/out")"
        [ -z "$(ls -A "$work/notntfs")" ] || fail "$kind, $args: left $(ls "$work/notntfs") behind"
    done
    # On a terminal, without --yes: refused before any question.
    pty --answer y -- "$cli" convert --log "$work/unused.log" "$image" >"$work/shown"
    rc=$?
    [ $rc -eq 1 ] || fail "$kind on a terminal: exit $rc"
    grep -q '\[y/N\]' "$work/shown" && fail "$kind on a terminal: asked: $(cat "$work/shown")"
    grep -qE "is not an NTFS volume|is a FAT32 volume; add --to ntfs" "$work/shown" ||
        fail "$kind on a terminal: $(cat "$work/shown")"
    [ ! -e "$work/unused.log" ] || fail "$kind: a log for a volume that is not NTFS"
    [ "$(digest "$image")" = "$before" ] || fail "$kind: the image changed"
done
echo "ok   not NTFS: refused with one sentence, no question, no log, unchanged"

# --- The question: on a terminal only, on stderr; elsewhere a hint. ---------
image=$work/ask.img
ntfs "$image"
before=$(digest "$image")
pty --answer n --stdout "$work/out" -- "$cli" convert --log "$work/ask.log" "$image" >"$work/shown"
rc=$?
[ $rc -eq 1 ] || fail "declined on a terminal: exit $rc"
grep -qF "Convert '$image' to FAT32 in place? It keeps its undo data in the volume: 'vuzazeduvu undo $image' puts it back until the FAT32 volume is written to. [y/N]" "$work/shown" ||
    fail "declined: no question on the terminal: $(cat "$work/shown")"
grep -qF "Volume Label:	DEMO" "$work/shown" || fail "declined: no details before the question"
grep -qF "vuzazeduvu: Nothing was converted." "$work/shown" || fail "declined: $(cat "$work/shown")"
[ ! -s "$work/out" ] || fail "declined: the question or refusal went to stdout: $(cat "$work/out")"
[ "$(digest "$image")" = "$before" ] || fail "declined: the image changed"
run ask convert "$image"
rc=$?
[ $rc -eq 1 ] || fail "no terminal: exit $rc"
grep -qF "vuzazeduvu: Not converting '$image': standard input is not a terminal" "$work/err" &&
    grep -qF -- "add --yes" "$work/err" || fail "no terminal: no hint to use --yes: $(cat "$work/err")"
grep -q '\[y/N\]' "$work/err" "$work/out" && fail "no terminal: asked anyway"
[ ! -s "$work/out" ] || fail "no terminal: stdout: $(cat "$work/out")"
[ "$(digest "$image")" = "$before" ] || fail "no terminal: the image changed"
echo "ok   question: on the terminal's stderr; without a terminal, a hint to use --yes"

# --- Progress and outcome on a narrow terminal. -----------------------------
for columns in 30 42 80; do
    ntfs "$image"
    pty --columns "$columns" -- "$cli" convert --yes --log "$work/progress.log" "$image" >"$work/shown"
    rc=$?
    [ $rc -eq 0 ] || fail "$columns columns: exit $rc: $(tail -3 "$work/shown")"
    # Every redrawn progress line ("\r" LINE "\033[K") fits in one terminal line.
    python3 - "$columns" "$work/shown" <<'PY' || fail "$columns columns: a progress line wraps"
import sys
width = int(sys.argv[1])
text = open(sys.argv[2], encoding="utf-8").read()
drawn = [piece.split("\x1b[K")[0] for piece in text.split("\r") if "\x1b[K" in piece]
wide = [line for line in drawn if len(line) > width - 1]
for line in wide:
    print("    too wide (%d): %r" % (len(line), line))
sys.exit(1 if wide or not drawn else 0)
PY
    last=$(tr '\r' '\n' <"$work/shown" | grep -v '^$' | tail -1)
    [[ $last =~ ^Converted\ \'$image\'\ to\ FAT32\ in\ [0-9]+\.[0-9]\ s:\ 10\ files,\ 5\ folders\.$ ]] ||
        fail "$columns columns: last line is '$last'"
done
grep -c "^==== .* convert --yes '$image' ====$(printf '\r')\$" "$work/progress.log" | grep -qx 3 ||
    fail "three runs should append three headers to one log: $(grep -a '^====' "$work/progress.log")"
echo "ok   progress: never wider than the terminal; the outcome on its own line; the log appended"

# --- Options anywhere, help of every command, one message style. ------------
ntfs "$image"
run opts --debug tree "$image" && cp "$work/out" "$work/tree-before"
run opts tree "$image" --debug
cmp -s "$work/out" "$work/tree-before" || fail "--debug after tree lists differently"
[ -s "$work/out" ] || fail "tree listed nothing"
[ -z "$(ls -A "$work/opts")" ] || fail "tree left $(ls "$work/opts") behind"
run help tree --help
[ $? -eq 0 ] && grep -q '^Usage: vuzazeduvu tree \[OPTION\]... TARGET$' "$work/out" ||
    fail "tree --help: $(cat "$work/out" "$work/err")"
run help convert -h
[ $? -eq 0 ] && grep -q -- '--dry-run' "$work/out" || fail "convert -h: $(cat "$work/out" "$work/err")"
while IFS='|' read -r args message; do
    run usage $args
    rc=$?
    [ $rc -eq 2 ] || fail "'$args': exit $rc, expected 2"
    [ "$(head -1 "$work/err")" = "$message" ] || fail "'$args': $(head -1 "$work/err")"
done <<LIST
frob $image|vuzazeduvu: Unknown command 'frob'.
convert --frob $image|vuzazeduvu: Unknown option '--frob'.
tree --yes $image|vuzazeduvu: The command tree takes no --yes.
|vuzazeduvu: No command given.
LIST
run missing convert --yes "$work/nothing-here.img"
[ "$(cat "$work/err")" = "vuzazeduvu: Cannot open '$work/nothing-here.img': No such file or directory" ] ||
    fail "missing target: $(cat "$work/err")"
[ -z "$(ls -A "$work/missing")" ] || fail "a missing target left $(ls "$work/missing") behind"
echo "ok   command line: options anywhere, --help per command, one message style"

# --- --debug and the log. -----------------------------------------------------
run debug convert --dry-run --debug --log run.log "$image"
[ $? -eq 0 ] || fail "--debug --dry-run: $(tail -3 "$work/err")"
grep -qE '^ +[0-9]+\.[0-9]{2} s +2%  Initialize NTFS directory struct\.\.\.$' "$work/err" ||
    fail "--debug shows no stage with its time: $(head -5 "$work/err")"
grep -qE '^scan: 10 files, 5 folders' "$work/err" || fail "--debug shows no scan counts: $(head -9 "$work/err")"
grep -qE '^plan: [0-9]+ clusters needed of [0-9]+ free' "$work/err" || fail "--debug shows no plan: $(head -9 "$work/err")"
grep -q '^totalfiles 10$' "$work/err" || fail "--debug does not echo the log lines: $(head -9 "$work/err")"
grep -q '^==== ' "$work/debug/run.log" || fail "no dated header in the log"
grep -qa '^totalfiles 10' "$work/debug/run.log" || fail "the log lines are not in the log file"
for log in "$work/no/such/folder/x.log" /dev/full; do
    run warn convert --dry-run --log "$log" "$image"
    rc=$?
    [ $rc -eq 0 ] || fail "an unwritable log $log refused the run: $(cat "$work/err")"
    [ "$(grep -c "Warning: cannot write the log file '$log'" "$work/err")" = 1 ] ||
        fail "unwritable log $log: not warned once: $(cat "$work/err")"
    grep -q "The volume can be converted" "$work/out" || fail "unwritable log $log: $(cat "$work/out")"
done
echo "ok   --debug: stages with times and counts; an unwritable log is one warning"

# --- The log follows no one else's symbolic link. ---------------------------
# A folder anyone may write to (sticky, as /tmp), where another user has left
# links to a file of theirs under the old and the new default names and
# under a name root might give to --log.
shared=$work/shared
chmod 711 "$work" && mkdir -p "$shared" && chmod 1777 "$shared"
victim=$work/victim
echo "another user's file" >"$victim" && chmod 666 "$victim"
victim_before=$(digest "$victim")
for name in DefaultLog.log vuzazeduvu.log theirs.log; do
    runuser -u nobody -- ln -s "$victim" "$shared/$name" || fail "nobody cannot make a link in $shared"
done
(cd "$shared" && "$cli" convert --dry-run "$image") </dev/null >"$work/out" 2>"$work/err" ||
    fail "dry run in the shared folder: $(cat "$work/err")"
(cd "$shared" && "$cli" convert --dry-run --log theirs.log "$image") </dev/null >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "a log that is another user's link stopped the run: $(cat "$work/err")"
[ "$(grep -c "Warning: cannot write the log file 'theirs.log' (it is a symbolic link, and not one of yours)" \
    "$work/err")" = 1 ] || fail "another user's link as --log: not one warning: $(cat "$work/err")"
[ "$(digest "$victim")" = "$victim_before" ] || fail "the log followed another user's link into their file"
# The user's own link is followed; /dev/null and a FIFO without a reader:
# the first takes the log, the second is one warning and never a wait.
ln -s "$work/mine.log" "$work/my-link.log"
run ownlink convert --dry-run --log "$work/my-link.log" "$image"
grep -qa '^totalfiles 10' "$work/mine.log" || fail "the log did not follow the user's own link: $(cat "$work/err")"
run devnull convert --dry-run --log /dev/null "$image"
[ $? -eq 0 ] && [ ! -s "$work/err" ] || fail "--log /dev/null: $(cat "$work/err")"
mkfifo "$work/fifo"
timeout 20 "$cli" convert --dry-run --log "$work/fifo" "$image" </dev/null >"$work/out" 2>"$work/err"
[ $? -eq 0 ] && grep -qF "Warning: cannot write the log file '$work/fifo' (it is not a regular file)" "$work/err" ||
    fail "a FIFO as the log: $(cat "$work/err")"
if private_var_log; then
    # Root's default place, and a link there (even root's) is not followed.
    run default convert --dry-run "$image"
    grep -qa '^totalfiles 10' /var/log/vuzazeduvu.log || fail "no log at /var/log/vuzazeduvu.log"
    [ "$(stat -c %a /var/log/vuzazeduvu.log)" = 600 ] || fail "the default log is not 0600"
    rm /var/log/vuzazeduvu.log && ln -s "$victim" /var/log/vuzazeduvu.log
    run default convert --dry-run "$image"
    grep -qF "Warning: cannot write the log file '/var/log/vuzazeduvu.log'" "$work/err" ||
        fail "a link at the default place: $(cat "$work/err")"
    [ "$(digest "$victim")" = "$victim_before" ] || fail "the default log followed a link"
    rm /var/log/vuzazeduvu.log
    # Any other user: under the XDG state folder, made 0700.
    home=$work/home && mkdir -p "$home" && chown nobody "$home"
    cp --sparse=always "$image" "$home/own.img" && chown nobody "$home/own.img"
    (cd "$home" && runuser -u nobody -- env HOME="$home" "$cli" convert --dry-run own.img) </dev/null >"$work/out" 2>&1
    grep -qa '^totalfiles 10' "$home/.local/state/vuzazeduvu/vuzazeduvu.log" ||
        fail "a user's run did not log into ~/.local/state/vuzazeduvu: $(cat "$work/out")"
    [ "$(stat -c %a "$home/.local/state/vuzazeduvu")" = 700 ] || fail "the state folder is not 0700"
    echo "ok   log: no one else's link followed, the user's own is; /var/log as root, ~/.local/state else"
else
    echo "ok   log: no one else's link followed, the user's own is (default place not checked: no private /var/log)"
fi

# --- What root takes from others: a target that is another user's link, and
# GCONV_PATH (which would make iconv load a shared object of theirs). ---------
runuser -u nobody -- ln -s "$image" "$shared/their-target.img"
before=$(digest "$image")
run theirs convert --yes "$shared/their-target.img"
[ $? -eq 1 ] && grep -qF "it is a symbolic link that another user owns" "$work/err" ||
    fail "another user's link as the target: $(cat "$work/err")"
[ "$(digest "$image")" = "$before" ] || fail "another user's link as the target: the image changed"
ln -s "$image" "$work/my-target.img"
run mine tree "$work/my-target.img" || fail "the user's own link as the target: $(cat "$work/err")"
mkdir -p "$work/gconv"
printf 'module\tCP437//\tINTERNAL\ttrap\t1\nmodule\tINTERNAL\tCP437//\ttrap\t1\n' >"$work/gconv/gconv-modules"
(cd "$work" && GCONV_PATH=$work/gconv "$cli" convert --dry-run --log /dev/null "$image") </dev/null >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "GCONV_PATH chose the code page's converter: $(cat "$work/err")"
echo "ok   another user's link as the target is refused; GCONV_PATH is not followed"

# --- Names with control characters are never printed raw. -------------------
# ESC ] 0 ; ... BEL (the window title), ESC [ 2 J (clear the screen), a tab and
# a C1 CSI in the volume's names; ESC, an invalid UTF-8 byte and a line feed
# in the image's own path. Whatever reaches the terminal or the log holds
# no control byte but the line ends (and the progress line's own "\r" and
# "\033[K"), and is well-formed UTF-8.
image=$work/$'ctl\e[31m\xff\n.img'
xz -dc "$root/tests/e2e/refusals/controlnames/volume.img.xz" | cp --sparse=always /dev/stdin "$image"
before=$(digest "$image")
inert() {
    python3 - "$@" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read().replace(b"\x1b[K", b"")
bad = re.search(rb"[\x00-\x08\x0b\x0c\x0e-\x1f\x7f]|\xc2[\x80-\x9f]", data)
try:
    data.decode("utf-8")
except UnicodeDecodeError as error:
    bad = bad or error
if bad:
    print("    raw bytes in %s: %r" % (sys.argv[1], data[:400]))
sys.exit(1 if bad else 0)
PY
}
pty -- "$cli" tree "$image" >"$work/shown"
inert "$work/shown" || fail "tree on a terminal printed a raw control byte"
grep -qF 'Docs/title\033]0;owned\a.txt' "$work/shown" && grep -qF 'tab\there.txt' "$work/shown" ||
    fail "tree on a terminal: the names are not recognisable: $(cat "$work/shown")"
"$cli" tree "$image" >"$work/exact" && grep -qaF $'clear\e[2J.txt\t' "$work/exact" ||
    fail "tree into a file: not the exact names"
"$cli" tree --null "$image" >"$work/nul" && [ "$(tr -cd '\0' <"$work/nul" | wc -c)" = 6 ] ||
    fail "tree --null: not six NUL-ended lines"
for args in "convert --dry-run" "convert --yes" "convert"; do
    pty --answer y -- "$cli" $args --log "$work/ctl.log" "$image" >"$work/shown"
    [ $? -eq 1 ] || fail "$args: the control names were not refused"
    grep -qF "contains a character that FAT32 does not allow" "$work/shown" || fail "$args: $(cat "$work/shown")"
    inert "$work/shown" || fail "$args on a terminal printed a raw control byte"
    inert "$work/ctl.log" || fail "$args: the log holds a raw control byte"
done
grep -qaF "'clear\\033[2J.txt' holds a character FAT does not allow." "$work/ctl.log" ||
    fail "the log does not name the file recognisably: $(cat -A "$work/ctl.log")"
[ "$(digest "$image")" = "$before" ] || fail "the volume with control names changed"
echo "ok   control characters in names and paths: escaped on the terminal and in the log, exact into a pipe"

# --- POSIX-only names: converted by default, refused with --strict-names. ----
image=$work/posix.img
xz -dc "$root/tests/e2e/volumes/posixnames/volume.img.xz" | cp --sparse=always /dev/stdin "$image"
before=$(digest "$image")
# The wizard's sentence as it stands, after the command line's own prefix.
refusal="Find a NTFS File/Directory 'a+b=c;d[1].txt' without Dos and Win namespace,The volume may install \
an opearting system.
VuzaZeduvu has stopped converting, please move it to the other volume and try again."
for args in "convert --strict-names --dry-run" "convert --yes --strict-names"; do
    run strict $args "$image"
    rc=$?
    [ $rc -eq 1 ] || fail "$args: exit $rc, expected 1"
    [[ $(cat "$work/err") == "vuzazeduvu: "*": $refusal" ]] || fail "$args: $(head -2 "$work/err")"
    [ "$(digest "$image")" = "$before" ] || fail "$args: the image changed"
done
run strict convert --dry-run "$image"
[ $? -eq 0 ] || fail "POSIX-only names refused without --strict-names: $(head -2 "$work/err")"
run strict tree "$image"
grep -qF "Folder/only a posix name.txt	-	700	" "$work/out" || fail "tree leaves out POSIX-only names: $(head -3 "$work/out")"
echo "ok   --strict-names: POSIX-only names refused as the wizard refuses them, the image unchanged"
# --- Undo data in the volume: undo TARGET, failed flushes, no room. ---------
image=$work/undo.img
ntfs "$image"
before=$(digest "$image")
listing=$("$cli" tree "$image")
run dry convert --dry-run "$image"
grep -qE '^Undo data: +[0-9]+ bytes, kept in the volume$' "$work/out" || fail "dry run: no undo size: $(cat "$work/out")"
run undo convert --yes "$image"
[ $? -eq 0 ] || fail "convert: $(cat "$work/err")"
run undo undo "$image"
[ $? -eq 0 ] && [ "$(digest "$image")" = "$before" ] || fail "undo TARGET did not put the image back: $(cat "$work/err")"
grep -qF "'$image' is the NTFS volume it was before the conversion." "$work/out" || fail "undo said: $(cat "$work/out")"
run undo undo "$image"
[ $? -eq 1 ] && grep -q "holds no undo data" "$work/err" && [ "$(digest "$image")" = "$before" ] ||
    fail "a second undo: $(cat "$work/err")"
echo "ok   undo TARGET: the converted image put back bit for bit from its own undo data, once"
# A locator left in sector 15 by a conversion of what the disk held before it
# was formatted again holds up neither the new NTFS volume nor its undo.
run undo convert --yes "$image"
dd if="$image" of="$work/locator" bs=512 skip=15 count=1 status=none
fresh=$work/fresh.img
truncate -s "$(stat -c %s "$image")" "$fresh" && mkntfs -q -F -s 512 -c 512 "$fresh" >/dev/null 2>&1
dd if="$work/locator" of="$fresh" bs=512 seek=15 conv=notrunc status=none
run undo undo "$fresh"
[ $? -eq 1 ] || fail "undo of a leftover locator: not refused"
run undo convert --yes "$fresh"
[ $? -eq 0 ] || fail "a leftover locator held up the conversion: $(cat "$work/err")"
echo "ok   a leftover locator of an earlier conversion: the new volume converts"
# Each of the conversion's flushes failing in turn (strace makes the Nth
# fsync fail with EIO): one outcome line on stderr, never "Converted"; the
# volume is the NTFS volume it was, or undo TARGET puts it back.
if strace -o /dev/null -e trace=fsync -e inject=fsync:error=EIO:when=1 true 2>/dev/null; then
    for n in 1 2 3 4 5; do
        ntfs "$image"
        rm -rf "$work/flush" && mkdir -p "$work/flush"
        (cd "$work/flush" && strace -o /dev/null -e trace=fsync -e inject=fsync:error=EIO:when=$n \
            "$cli" convert --yes "$image") </dev/null >"$work/out" 2>"$work/err"
        rc=$?
        [ $rc -eq 1 ] || fail "fsync $n failing: exit $rc"
        ! grep -q Converted "$work/out" || fail "fsync $n failing: reported success: $(cat "$work/out")"
        [ "$(grep -c '^vuzazeduvu: ' "$work/err")" = 1 ] || fail "fsync $n failing: not one outcome: $(cat "$work/err")"
        if [ $n -eq 1 ]; then
            grep -q "is still the NTFS volume it was" "$work/err" || fail "fsync 1 failing: $(cat "$work/err")"
            [ "$("$cli" tree "$image")" = "$listing" ] || fail "fsync 1 failing: the NTFS volume changed"
        else
            grep -qF "'vuzazeduvu undo $image' puts the NTFS volume back." "$work/err" ||
                fail "fsync $n failing: no way back named: $(cat "$work/err")"
            run flush undo "$image"
            [ $? -eq 0 ] && [ "$(digest "$image")" = "$before" ] || fail "fsync $n failing: undo: $(cat "$work/err")"
        fi
    done
    echo "ok   a failed flush: one failure line, never 'Converted'; undo TARGET puts the volume back"
else
    echo "skip failed flushes: strace cannot inject errors here"
fi
# A volume with no cluster NTFS leaves free (every bit of mkntfs's $Bitmap,
# inode 6, set with The Sleuth Kit's help) has no room for its undo data: it
# is refused untouched with the size needed; --no-undo converts it without a
# way back.
# --- tree on FAT32: the paths The Sleuth Kit lists, the NTFS form. ----------
image=$work/fat-mixed.img
xz -dc "$root/tests/fat32/volumes/mixed/volume.img.xz" >"$image"
run fattree tree "$image" || fail "tree on FAT32: $(cat "$work/err")"
# fls cuts names of more than 245 bytes: both lists are cut at 200.
cut -f1 "$work/out" | cut -c1-200 | sort >"$work/fat-paths"
TZ=UTC fls -r -p "$image" | grep -v -e '^[vV]/[vV]' -e '(Volume Label Entry)' -e '^./. \*' | cut -f2- |
    cut -c1-200 | sort >"$work/tsk-paths"
cmp -s "$work/fat-paths" "$work/tsk-paths" || fail "tree on FAT32 lists other paths than fls: $(diff "$work/fat-paths" "$work/tsk-paths" | head -5)"
grep -qxF $'notes.txt\t-\t33\t4' "$work/out" && grep -qF $'Makefile\tMAKEFILE\t35\t' "$work/out" &&
    grep -qF $'Documents/Projects 2020\tPROJEC~1\tdir\t' "$work/out" ||
    fail "tree on FAT32: not path, short name, size and first cluster: $(head -5 "$work/out")"
"$cli" tree --null "$image" >"$work/nul" &&
    [ "$(tr -cd '\0' <"$work/nul" | wc -c)" = "$(wc -l <"$work/out")" ] || fail "tree --null on FAT32"
# A file whose cluster the FAT marks free: refused by name, nothing listed.
printf '\0\0\0\0' | dd of="$image" bs=1 seek=$((32 * 512 + 3 * 4)) conv=notrunc status=none
run fattree tree "$image"
[ $? -eq 1 ] && [ ! -s "$work/out" ] && grep -qF "The chain of the file 'README.TXT' holds cluster 3, which the FAT marks free." "$work/err" ||
    fail "tree on a damaged FAT32: $(cat "$work/err")"
echo "ok   tree on FAT32: the paths fls lists; damage refused by name"
image=$work/full.img
truncate -s 64M "$image" && mkntfs -q -F -s 512 -c 512 "$image" >/dev/null 2>&1 || fail "mkntfs failed"
for cluster in $(istat -f ntfs "$image" 6 | sed -n '/^Type: \$DATA/,$p' | tail -n +2 | tr -s ' ' '\n' |
                 grep -E '^[0-9]+$'); do
    head -c 512 /dev/zero | tr '\0' '\377' | dd of="$image" bs=512 seek="$cluster" conv=notrunc status=none
done
before=$(digest "$image")
run full convert --yes "$image"
if [ $? -eq 1 ] && grep -q "too little free space for the undo data" "$work/err"; then
    [ "$(digest "$image")" = "$before" ] || fail "no room for undo data: the image changed"
    grep -q -- "--no-undo" "$work/err" || fail "no room for undo data: no hint: $(cat "$work/err")"
    run full convert --yes --no-undo "$image"
    [ $? -eq 0 ] || fail "--no-undo: $(cat "$work/err")"
    run full undo "$image"
    [ $? -eq 1 ] || fail "undo after --no-undo: exit $?"
    echo "ok   no room for the undo data: refused untouched; --no-undo converts"
else
    fail "a volume without free NTFS clusters was not refused for its undo data: $(cat "$work/err")"
fi
exit $failed
