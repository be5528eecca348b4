#!/bin/bash
# The Wine prefix of the process tests.
#   make-test-prefix.sh PREFIX         make it (once) and start from a fresh wineserver
#   make-test-prefix.sh --stop PREFIX  stop its wineserver
# It uses Wine's null graphics driver, so that the wizard's window is created
# without any display, and lets the test build of the program load a
# DbgHelp.dll that lies beside it, as Windows does when the program names
# that file by its full path (Wine would otherwise prefer its own).
set -euo pipefail
stop=false
if [[ $1 == --stop ]]; then
  stop=true
  shift
fi
export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if $stop; then
  wineserver -k 2>/dev/null || true
  exit 0
fi
if ! grep -qs 'vuzazeduvu_testbuild.exe' "$WINEPREFIX/user.reg"; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\AppDefaults\vuzazeduvu_testbuild.exe\DllOverrides' \
    /v dbghelp /d native,builtin /f >/dev/null 2>&1
fi
# A wineserver that is still up would keep its old driver choice; stopping it
# also writes the registry out.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
grep -qs '"Graphics"="null"' "$WINEPREFIX/user.reg"
grep -qs 'vuzazeduvu_testbuild.exe' "$WINEPREFIX/user.reg"
