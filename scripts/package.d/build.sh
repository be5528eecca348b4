# scripts/package: building the .deb and the zips into $out.

# The CMake project version, as a configured build folder holds it.
release_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/package-linux/CMakeCache.txt"
}

# Every file the packages hold gets the time of the changelog's newest entry,
# so that two builds of one source give the same packages.
settle_times() {
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

build_programs() {
  echo "== building the command line with Debian's hardening flags (build/package-linux)"
  # From the source folder, so that the flags map its path to "." in the
  # debugging data.
  local cppflags cxxflags ldflags
  cppflags=$(cd "$ROOT" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
  cxxflags=$(cd "$ROOT" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)
  ldflags=$(cd "$ROOT" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
  (VZ_BUILD_TARGETS=vuzazeduvu configure_and_build package-linux \
    -DCMAKE_BUILD_TYPE=None -DVZ_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS="$ldflags")
  local arch
  for arch in win64 win32; do
    echo "== building the Windows program for $arch (build/package-$arch)"
    VZ_BUILD_TARGETS=vuzazeduvu configure_and_build "package-$arch" \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-$(mingw_processor "$arch").cmake" \
      -DCMAKE_BUILD_TYPE=Release -DVZ_BUILD_TESTS=OFF
  done
}

mingw_processor() { [[ $1 == win64 ]] && echo x86_64 || echo i686; }

build_deb() {
  local version=$1
  local root=$out/deb-root source=$out/deb-source
  echo "== vuzazeduvu_${version}_amd64.deb"
  rm -rf "$root" "$source"
  mkdir -p "$root/DEBIAN" "$source/debian"
  DESTDIR=$root cmake --install "$BUILD/package-linux" --prefix /usr >/dev/null
  # As dh_strip strips: the symbols, and the compiler's notes nothing reads.
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/vuzazeduvu"
  gzip -9n "$root/usr/share/man/man1/vuzazeduvu.1"
  install -D -m 644 "$ROOT/packaging/bash-completion/vuzazeduvu" \
    "$root/usr/share/bash-completion/completions/vuzazeduvu"
  local doc=$root/usr/share/doc/vuzazeduvu
  install -D -m 644 "$ROOT/packaging/debian/copyright" "$doc/copyright"
  # A native package (its version has no Debian revision) keeps its Debian
  # changelog as changelog.gz.
  gzip -9n <"$ROOT/packaging/debian/changelog" >"$doc/changelog.gz"
  chmod 644 "$doc/changelog.gz"

  # The dependencies are those of the libraries the program links, as
  # dpkg-shlibdeps finds them; dpkg-gencontrol writes the control file.
  cp "$ROOT/packaging/debian/control" "$ROOT/packaging/debian/changelog" "$source/debian/"
  (cd "$source" && dpkg-shlibdeps -Tdebian/substvars "$root/usr/bin/vuzazeduvu" &&
    dpkg-gencontrol -pvuzazeduvu -v"$version" -P"$root" -Tdebian/substvars -fdebian/files)
  (cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
  chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
  settle_times "$root"
  rm -f "$out"/vuzazeduvu_*_amd64.deb
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out/vuzazeduvu_${version}_amd64.deb" >/dev/null
  grep -E '^(Depends|Installed-Size):' "$root/DEBIAN/control" | sed 's/^/   /'
}

# Text files in the zips get Windows line ends, so Notepad shows them right.
windows_text() { sed 's/\r*$/\r/'; }

build_zip() {
  local version=$1 arch=$2
  local name=vuzazeduvu-$version-$arch
  local stage=$out/zip-$arch
  echo "== $name.zip"
  rm -rf "$stage"
  mkdir -p "$stage/$name"
  "$(mingw_processor "$arch")-w64-mingw32-strip" -o "$stage/$name/vuzazeduvu.exe" \
    "$BUILD/package-$arch/app/vuzazeduvu.exe"
  sed -e "s/@VERSION@/$version/" -e "s/@FLAVOUR@/$arch/" "$ROOT/packaging/windows/README.txt" |
    windows_text >"$stage/$name/README.txt"
  # The program is linked statically with the mingw-w64 runtime (its C
  # runtime and winpthreads) and zlib; their licences ask for their notices
  # beside a program built from them.
  {
    echo "The runtime libraries built into vuzazeduvu.exe, with their licences."
    echo
    echo "=== mingw-w64 (C runtime, winpthreads)"
    cat /usr/share/doc/mingw-w64-common/copyright
    echo
    echo "=== zlib"
    cat /usr/share/doc/libz-mingw-w64-dev/copyright
  } | windows_text >"$stage/$name/THIRD-PARTY-NOTICES.txt"
  settle_times "$stage"
  rm -f "$out/$name.zip"
  (cd "$stage" && TZ=UTC zip -q -X -9 -r "$out/$name.zip" "$name")
}

build_release() {
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$ROOT/packaging/debian/changelog" -S Timestamp)
  export SOURCE_DATE_EPOCH
  build_programs
  local version
  version=$(release_version)
  local logged
  logged=$(dpkg-parsechangelog -l "$ROOT/packaging/debian/changelog" -S Version)
  if [[ $logged != "$version" ]]; then
    echo "packaging/debian/changelog's newest entry is for $logged, the project's version is $version:"
    echo "add an entry for $version at its top."
    exit 1
  fi
  build_deb "$version"
  build_zip "$version" win64
  build_zip "$version" win32
}
