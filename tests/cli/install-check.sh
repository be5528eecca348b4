#!/bin/bash
# install-check.sh BUILD: `cmake --install BUILD` into an empty folder puts the
# program in bin/ and its manual page in share/man/man1/, the program runs
# from there, and the page renders without a groff warning.
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
program=$prefix/bin/vuzazeduvu page=$prefix/share/man/man1/vuzazeduvu.1
[ -x "$program" ] || fail "no bin/vuzazeduvu: $(cd "$prefix" && find . -type f)"
[ -f "$page" ] || fail "no share/man/man1/vuzazeduvu.1: $(cd "$prefix" && find . -type f)"
"$program" --version | grep -qE '^vuzazeduvu [0-9]+\.[0-9]+' || fail "the installed program does not run"

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
for part in NAME SYNOPSIS COMMANDS OPTIONS "WHAT IS REFUSED" "EXIT STATUS" EXAMPLES; do
    grep -q "^$part\$" <<<"$text" || fail "the page has no $part section"
done
# Every option the program's help lists is in the page, and the other way round.
help_options=$("$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
page_options=$(grep -oE -- '--[a-z][a-z-]+' <<<"$text" | sort -u)
[ "$help_options" = "$page_options" ] ||
    fail "options differ, help vs page: $(diff <(echo "$help_options") <(echo "$page_options") | grep '^[<>]' | tr '\n' ' ')"
[ $failed -eq 0 ] && echo "ok   installed bin/vuzazeduvu and share/man/man1/vuzazeduvu.1"
exit $failed
