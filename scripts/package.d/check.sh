# scripts/package: the checks of what build.sh made in $out.

check_failed=0
check_fail() { echo "FAIL $*"; check_failed=1; }
as_root() { if ((EUID == 0)); then "$@"; else sudo "$@"; fi; }

check_lintian() {
  local deb=$1
  echo "== lintian $(basename "$deb")"
  # lintian exits 1 when it reports an error, and otherwise when it fails.
  local report status=0
  report=$(lintian --display-info --pedantic --tag-display-limit 0 "$deb" 2>&1) || status=$?
  report=$(grep -v 'running with root privileges' <<<"$report" || true)
  [[ -n $report ]] && sed 's/^/   /' <<<"$report"
  if grep -q '^E: ' <<<"$report"; then
    check_fail "lintian reports errors"
  elif ((status != 0)); then
    check_fail "lintian failed (exit $status)"
  fi
  echo "   $(grep -c '^E: ' <<<"$report" || true) errors, $(grep -c '^W: ' <<<"$report" || true) warnings"
}

# The commands the completion offers on an empty word after the program's
# name, loaded the way bash-completion loads it on first use.
offered_commands() {
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    _completion_loader vuzazeduvu
    function=$(complete -p vuzazeduvu | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    [[ -n $function ]] || exit 1
    COMP_WORDS=(vuzazeduvu "") COMP_CWORD=1 COMP_LINE="vuzazeduvu " COMP_POINT=11
    "$function" vuzazeduvu "" vuzazeduvu
    printf "%s\n" "${COMPREPLY[@]}"' | LC_ALL=C sort | paste -sd ' '
}

# The installed program, built with other flags than the tested one,
# converts the demo volume and puts it back bit for bit.
check_installed_converts() {
  local scratch
  scratch=$(mktemp -d)
  local image=$scratch/demo.img
  xz -dc "$ROOT/tests/e2e/volumes/demo/volume.img.xz" >"$image"
  local before
  before=$(sha256sum <"$image")
  if ! /usr/bin/vuzazeduvu convert --yes --log "$scratch/log" "$image" >"$scratch/out" 2>&1; then
    check_fail "the installed program did not convert the demo volume: $(tail -3 "$scratch/out")"
  elif [[ $(dd if="$image" bs=1 skip=82 count=8 status=none) != "FAT32   " ]]; then
    check_fail "the demo volume has no FAT32 boot sector after the conversion"
  elif ! /usr/bin/vuzazeduvu undo "$image" >"$scratch/out" 2>&1 || [[ $(sha256sum <"$image") != "$before" ]]; then
    check_fail "undo did not put the demo volume back: $(tail -3 "$scratch/out")"
  else
    echo "   converted the demo volume to FAT32 and put it back bit for bit"
  fi
  rm -rf "$scratch"
}

# Installs the .deb on this machine, tries what it brought, removes it and
# looks for anything left.
check_installed() {
  local deb=$1 version=$2
  echo "== dpkg -i $(basename "$deb"), then dpkg -r vuzazeduvu"
  if dpkg-query -W -f='${Status}' vuzazeduvu 2>/dev/null | grep -q 'ok installed'; then
    check_fail "vuzazeduvu is installed on this machine already; remove it (dpkg -r vuzazeduvu) for the check"
    return
  fi
  as_root dpkg -i "$deb" >/dev/null || { check_fail "dpkg -i failed"; return; }
  # Whatever stops the check, the package does not stay behind.
  trap 'as_root dpkg -r vuzazeduvu >/dev/null 2>&1' EXIT
  local files
  files=$(dpkg -L vuzazeduvu | grep -vx '/\.')

  local shown
  shown=$(/usr/bin/vuzazeduvu --version 2>&1 || true)
  [[ $shown == "vuzazeduvu $version" ]] || check_fail "--version prints '$shown'"
  # man looks in the package's folder only, not in a /usr/local copy.
  local page
  page=$(MANPATH=/usr/share/man MANWIDTH=80 man vuzazeduvu 2>&1 | col -b)
  grep -q 'vuzazeduvu - convert an NTFS volume to FAT32 in place' <<<"$page" ||
    check_fail "man vuzazeduvu shows: $(head -5 <<<"$page")"
  local commands wanted
  wanted=$(/usr/bin/vuzazeduvu --help | sed -nE 's/^(Usage:|   or:) vuzazeduvu ([a-z]+) .*/\2/p' |
    LC_ALL=C sort | paste -sd ' ')
  commands=$(offered_commands || true)
  [[ -n $wanted && $commands == "$wanted" ]] ||
    check_fail "the completion offers [$commands], the help names [$wanted]"
  echo "   --version: $shown; man shows the page; the completion offers: $commands"
  check_installed_converts


  as_root dpkg -r vuzazeduvu >/dev/null || { check_fail "dpkg -r failed"; return; }
  trap - EXIT
  # With no configuration files to keep, dpkg forgets the package at once.
  local status
  status=$(dpkg-query -W -f='${Status}' vuzazeduvu 2>/dev/null || true)
  [[ -z $status || $status == *not-installed ]] || check_fail "after dpkg -r its status is '$status'"
  # A folder the package brought may stay only when another package has it.
  local path left=()
  while IFS= read -r path; do
    [[ -e $path || -L $path ]] || continue
    [[ -d $path && ! -L $path ]] && dpkg -S "$path" >/dev/null 2>&1 && continue
    left+=("$path")
  done <<<"$files"
  ((${#left[@]} == 0)) || check_fail "dpkg -r left: ${left[*]}"
  echo "   dpkg -r removed all $(grep -c . <<<"$files") paths it brought (folders of other packages stay)"
}

check_zip() {
  local zip=$1 version=$2 arch=$3
  local name=vuzazeduvu-$version-$arch
  echo "== $(basename "$zip")"
  [[ -f $zip ]] || { check_fail "no $zip"; return; }
  unzip -tq "$zip" >/dev/null || check_fail "$zip is damaged"
  local listed wanted
  listed=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort | paste -sd ' ')
  wanted="$name/README.txt $name/THIRD-PARTY-NOTICES.txt $name/vuzazeduvu.exe"
  [[ $listed == "$wanted" ]] || check_fail "$zip holds [$listed], not [$wanted]"
  local scratch
  scratch=$(mktemp -d)
  unzip -q "$zip" -d "$scratch" || true
  local exe=$scratch/$name/vuzazeduvu.exe format
  local expected=pei-x86-64
  [[ $arch == win32 ]] && expected=pei-i386
  format=$(objdump -f "$exe" 2>/dev/null | sed -n 's/.*file format //p' || true)
  [[ $format == "$expected" ]] || check_fail "$name/vuzazeduvu.exe is '$format', not $expected"
  # The headers whole before grep: under pipefail, grep -q leaving early
  # would fail objdump with a broken pipe.
  local headers
  headers=$(objdump -p "$exe" 2>/dev/null || true)
  if [[ $arch == win32 ]] && ! grep -q 'large address aware' <<<"$headers"; then
    check_fail "$name/vuzazeduvu.exe is not large-address-aware"
  fi
  # The version record's strings are UTF-16.
  local recorded
  recorded=$(strings -el "$exe" 2>/dev/null | grep -A1 -x ProductVersion | tail -1 || true)
  [[ $recorded == "$version" ]] || check_fail "$name/vuzazeduvu.exe's version record says '$recorded'"
  grep -q "VuzaZeduvu $version for Windows ($arch)" "$scratch/$name/README.txt" ||
    check_fail "$name/README.txt does not name the version and $arch"
  echo "   $(unzip -Z1 "$zip" | grep -v '/$' | paste -sd ' '): $format, version $recorded"
  rm -rf "$scratch"
}

check_release() {
  local version
  version=$(release_version)
  [[ -n $version ]] || { echo "Nothing built yet: run scripts/package first."; exit 1; }
  local deb=$out/vuzazeduvu_${version}_amd64.deb
  [[ -f $deb ]] || { echo "No $deb: run scripts/package first."; exit 1; }
  check_lintian "$deb"
  check_installed "$deb" "$version"
  check_zip "$out/vuzazeduvu-$version-win64.zip" "$version" win64
  check_zip "$out/vuzazeduvu-$version-win32.zip" "$version" win32
  if ((check_failed)); then
    echo "scripts/package: the checks FAILED"
    exit 1
  fi
  echo "scripts/package: all checks passed"
  ls -l "$deb" "$out"/vuzazeduvu-"$version"-win*.zip | awk '{print "   " $5 "  " $NF}'
}
