# Shared by scripts/run and scripts/test: package set-up and the builds.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${VZ_BUILD_DIR:-$ROOT/build}

# Installs the Debian packages that are missing, in one apt-get call.
ensure_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "Installing: ${missing[*]}"
  local sudo=
  ((EUID == 0)) || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

NATIVE_PACKAGES=(cmake ninja-build g++ libgtest-dev googletest zlib1g-dev)

# Shows ninja's "[done/total]" lines as progress: one line redrawn on a
# terminal, else a line at every tenth of the way. The whole output goes to
# the log file given.
show_build_progress() {
  local name=$1 log=$2
  local terminal=0
  [[ -t 1 ]] && terminal=1
  awk -v name="$name" -v terminal="$terminal" -v logfile="$log" '
    { print > logfile; fflush(logfile) }
    match($0, /^\[[0-9]+\/[0-9]+\]/) {
      split(substr($0, 2, RLENGTH - 2), part, "/")
      percent = int(part[1] * 100 / part[2])
      if (terminal) {
        printf "\r   build %s: %d of %d steps (%d%%)\033[K", name, part[1], part[2], percent
        fflush()
      } else if (percent >= shown + 10 || part[1] == part[2]) {
        printf "   build %s: %d of %d steps (%d%%)\n", name, part[1], part[2], percent
        shown = percent - percent % 10
        fflush()
      }
    }
    END { if (terminal) printf "\r\033[K" }'
}

# configure_and_build NAME [cmake options...]: build folder $BUILD/NAME. With
# VZ_BUILD_TARGETS set (names separated by spaces) only those targets are built.
configure_and_build() {
  local name=$1
  shift
  local dir=$BUILD/$name
  local targets=()
  for target in ${VZ_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
  # Always configure: a new part folder is only picked up by a fresh configure.
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >"$BUILD/$name.configure.log" 2>&1 || {
    cat "$BUILD/$name.configure.log"
    return 1
  }
  cmake --build "$dir" "${targets[@]}" 2>&1 | show_build_progress "$name" "$BUILD/$name.build.log"
  ((PIPESTATUS[0] == 0)) || {
    grep -E -A5 'error|FAILED' "$BUILD/$name.build.log" | head -80
    return 1
  }
}
