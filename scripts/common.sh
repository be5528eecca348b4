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

NATIVE_PACKAGES=(cmake ninja-build g++ libgtest-dev googletest)

# configure_and_build NAME [cmake options...]: build folder $BUILD/NAME.
configure_and_build() {
  local name=$1
  shift
  local dir=$BUILD/$name
  # Always configure: a new part folder is only picked up by a fresh configure.
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >"$BUILD/$name.configure.log" 2>&1 || {
    cat "$BUILD/$name.configure.log"
    return 1
  }
  cmake --build "$dir" >"$BUILD/$name.build.log" 2>&1 || {
    grep -E -A5 'error|FAILED' "$BUILD/$name.build.log" | head -80
    return 1
  }
}
