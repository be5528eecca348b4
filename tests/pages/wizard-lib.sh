# Sourced by the scripts that run the whole Windows program under Wine and
# drive it through its window (wizard-e2e.sh, scripts/screenshots).
# Set build (the win64 build folder) and work (a scratch folder) first.
# Needs an X display (DISPLAY).

# A Wine prefix of the program's own, so that its instance mutexes and drive
# letters meet nothing else.
export WINEPREFIX=$build/wineprefix-wizard WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
program_dir=$WINEPREFIX/drive_c/vuzazeduvu
wizard_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
program=

# The ids of the wizard's controls.
to_fat32=132 to_ntfs=133 next=7003 back=7002 output_box=24656

# install_program [EXE]: a fresh prefix session with the shipped program (or
# EXE, under the shipped program's name) on C:, so the volumes it converts
# are never its own.
install_program() {
  local exe=${1:-$build/app/vuzazeduvu.exe}
  # wine-exec makes the prefix on first use.
  "$wizard_scripts/wine-exec" cmd /c exit >/dev/null 2>&1 || true
  wineserver -k 2>/dev/null || true
  rm -f "$WINEPREFIX/dosdevices/"[xy]{:,::}
  rm -rf "$program_dir"
  mkdir -p "$program_dir"
  cp "$exe" "$program_dir/vuzazeduvu.exe"
}

# map_drive LETTER IMAGE: the image becomes the raw volume behind LETTER:.
map_drive() {
  mkdir -p "$work/view-$1"
  ln -sfn "$2" "$WINEPREFIX/dosdevices/$1::"
  ln -sfn "$work/view-$1" "$WINEPREFIX/dosdevices/$1:"
}

start_program() {
  wine 'C:\vuzazeduvu\vuzazeduvu.exe' >"$work/program.out" 2>&1 &
  program=$!
}

# wait_program SECONDS: the program has ended by itself.
wait_program() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$program" 2>/dev/null; do
    ((SECONDS < deadline)) || { echo "FAIL: the program is still running after $1 s"; return 1; }
    sleep 0.2
  done
  wait "$program" || true
  program=
}

stop_program() {
  [[ -n $program ]] && kill "$program" 2>/dev/null
  wineserver -k 2>/dev/null || true
  program=
}

# driver STEP...: see tests/pages/WizardDriver.cpp.
driver() { wine "$build/tests/pages/wizard_driver.exe" "$@"; }

# answer TEXT SECONDS: the program shows a message box, captioned with the
# program's name, that holds TEXT; press OK.
answer() { driver answer-message vuzazeduvu "$1" "$2"; }

# The first row of the volume list: below the 100-pixel band of title and
# toolbar, the list's header, then tall rows.
select_first_volume() { driver click-at 100 160; }
