#!/bin/bash
# wizard-e2e.sh BUILD CASE CLI: the whole Windows program, driven through its
# window under Wine like a person would, on a drive X: backed by an NTFS image.
#   convert      the demo volume: home page -> first large button -> the volume
#                list -> select X: -> Next -> "Convert >" -> "Converting is
#                successful!" -> "Finish !" -> home page (the title showing the
#                build's major and minor version); then the image is
#                checked file by file against what The Sleuth Kit read before,
#                log.log holds the engine's counts, and the Linux command line
#                CLI puts the NTFS volume back from the undo data in it, bit for
#                bit.
#   convert4k    the same with a volume of 4096-byte sectors (the sectors4k
#                end-to-end volume).
#   refuse       a volume with a symbolic link: the engine's refusal is shown,
#                "Finish !" and Back are offered, Back leads to the volume list,
#                and not one byte has changed.
#   interrupted  the test build of the program (message boxes recorded in a
#                trace) converts the demo volume and ends at once after its
#                first write into what NTFS uses, as in a power cut; started
#                again, it asks whether to put the volume back, does so on
#                Yes and says so, and the image is the original bit for bit.
# Needs an X display (DISPLAY); the program runs in a Wine prefix of its own
# so that its instance mutexes and drive letters meet nothing else.
set -euo pipefail
build=$(cd "$1" && pwd) case=$2 cli=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$build/wizard-e2e/$case
source "$(dirname "$0")/wizard-lib.sh"
# The conversion writes DOS times on the local clock; the check reads them on
# the same one. Windows turns a UTC time into local time with the offset in
# force now, not the one at the file's date, so the zone has no daylight
# saving time; five hours off UTC still shows a time written as UTC.
export TZ=EST5

case $case in
  convert | interrupted) volume=$source_dir/tests/e2e/volumes/demo/volume.img.xz ;;
  convert4k) volume=$source_dir/tests/e2e/volumes/sectors4k/volume.img.xz ;;
  refuse) volume=$source_dir/tests/fixtures/volumes/symlink/volume.img.xz ;;
  *) echo "unknown case $case" >&2; exit 2 ;;
esac
if [[ $case == convert* && ! -x $cli ]]; then
  echo "FAIL: the Linux command line $cli is not built (scripts/test builds it first)"
  exit 1
fi

rm -rf "$work"
mkdir -p "$work"
if [[ $case == interrupted ]]; then
  install_program "$build/app/vuzazeduvu_testbuild.exe"
else
  install_program
fi
xz -dc "$volume" | cp --sparse=always /dev/stdin "$work/x.img"
map_drive x "$work/x.img"
if [[ $case == interrupted ]]; then
  # Only once X: is mapped: a Wine server started before would not see it.
  trace=$work/trace.txt
  : > "$trace"
  VZ_TEST_TRACE=$(winepath -w "$trace")
  export VZ_TEST_TRACE
fi
before=$(sha256sum < "$work/x.img")
if [[ $case == convert* ]]; then
  bash "$source_dir/tests/e2e/record-ntfs.sh" "$work/x.img" > "$work/manifest"
fi

[[ $case == interrupted ]] && export VZ_TEST_CUT=end
start_program
trap stop_program EXIT

driver wait-window 60
if [[ $case == convert ]]; then
  # The title shows the major and minor numbers of the build's version.
  number() { sed -n "s/^CMAKE_PROJECT_VERSION_$1:STATIC=//p" "$build/CMakeCache.txt"; }
  expected="Dorodev DovuVodure Free $(number MAJOR).$(number MINOR)"
  title=$(driver print-title | tr -d '\r')
  [[ $title == "$expected" ]] || { echo "FAIL: the title is '$title', not '$expected'"; exit 1; }
fi
driver click $to_fat32 wait-visible $next 20
select_first_volume
driver click $next wait-text $next "Convert >" 20
details=$(driver print-text $output_box | tr '\r' '\n')
grep -qP '^\t Drive Letter:\tX $' <<<"$details" || {
  echo "FAIL: the conversion page is not for X:"; echo "$details"; exit 1; }
grep -qF 'Convert NTFS to FAT32' <<<"$details"
driver click $next

if [[ $case == interrupted ]]; then
  wait_program 300
  wineserver -w 2>/dev/null || true
  grep -q ' cut [0-9]* [0-9]*$' "$trace" || { echo "FAIL: the conversion was not cut short"; cat "$trace"; exit 1; }
  [[ $(sha256sum < "$work/x.img") != "$before" ]] || { echo "FAIL: the cut conversion wrote nothing"; exit 1; }
  [[ $(dd if="$work/x.img" bs=1 skip=3 count=8 2>/dev/null) == "NTFS    " ]] || {
    echo "FAIL: the cut conversion wrote the FAT32 boot sector"; exit 1; }

  unset VZ_TEST_CUT
  export VZ_TEST_ANSWER=yes
  start_program
  done_line="message (information) The volume 'X:' is the NTFS volume it was before the conversion."
  for _ in {1..600}; do
    grep -qF "$done_line" "$trace" && break
    sleep 0.2
  done
  grep -qF "message (question) The conversion of the volume 'X:' to FAT32 stopped before it finished" "$trace" || {
    echo "FAIL: the next start did not offer to put the volume back"; cat "$trace"; exit 1; }
  grep -qF "$done_line" "$trace" || { echo "FAIL: the volume was not put back"; cat "$trace"; exit 1; }
  driver wait-window 60 close wait-gone 30
  wait_program 30
  trap - EXIT
  wineserver -w 2>/dev/null || true
  [[ $(sha256sum < "$work/x.img") == "$before" ]] || { echo "FAIL: the put-back volume is not the original"; exit 1; }
  echo ok
  exit 0
fi

if [[ $case == convert* ]]; then
  answer "Converting is successful!" 300
else
  answer "$(cat "$source_dir/tests/fixtures/volumes/symlink/expected.refusal")" 120
fi
driver wait-text $next "Finish !" 20 expect-enabled $back 1 expect-enabled $next 1
if [[ $case == convert* ]]; then
  # "Finish !" goes back to the home page.
  driver click $next wait-visible $to_fat32 20
else
  # Back goes to the volume list, with its refresh button.
  driver click $back wait-visible 158 20
fi
driver close wait-gone 30
wait "$program" || true
trap - EXIT
wineserver -w 2>/dev/null || true

log=$program_dir/log.log
if [[ $case == convert* ]]; then
  bash "$source_dir/tests/e2e/verify-fat.sh" "$work/x.img" "$work/manifest"
  for line in totalfiles totaldirectories; do
    grep -q "$line [0-9]" "$log" || { echo "FAIL: log.log has no \"$line\" line"; exit 1; }
  done
  "$cli" undo "$work/x.img"
  [[ $(sha256sum < "$work/x.img") == "$before" ]] || { echo "FAIL: undo did not give back the original"; exit 1; }
else
  after=$(sha256sum < "$work/x.img")
  [[ $before == "$after" ]] || { echo "FAIL: the refused volume was changed"; exit 1; }
fi
echo ok
