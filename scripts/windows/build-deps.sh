#!/usr/bin/env bash
# Builds the libraries that the editor links on Windows and that Debian has no Windows build of —
# Qt (Core, Gui, Widgets, PrintSupport, Test), HarfBuzz, ICU — from Debian's own source packages,
# with Debian's patches, and GoogleTest from /usr/src/googletest, all for x86_64-w64-mingw32 and
# into one prefix that CMake finds. The prefix is built once and then reused.
#
#   scripts/windows/build-deps.sh                 build the prefix if it is not there; print its path
#   scripts/windows/build-deps.sh --print-prefix  only print where the prefix is (or would be)
#   scripts/windows/build-deps.sh --rebuild       build it again even when it is there
#
# The prefix is $POMIRA_WINDOWS_CACHE/<key> (POMIRA_WINDOWS_CACHE defaults to
# ${XDG_CACHE_HOME:-$HOME/.cache}/pomira-windows). The key is a hash of this script, the toolchain
# files in cmake/windows/ and the Debian versions of everything that goes in (the three source
# packages, the compilers, the mingw-w64 runtime, zlib, GoogleTest, the host Qt whose tools the
# build uses), so a change of any of them gives a new prefix. A prefix counts only once its stamp
# file, .complete, is there: it is written last.
#
# Sources are fetched into $POMIRA_WINDOWS_CACHE/sources (kept: a rebuild fetches nothing) and built
# in $POMIRA_WINDOWS_WORK (default $POMIRA_WINDOWS_CACHE/work), which is removed after a build that
# succeeded unless POMIRA_WINDOWS_KEEP_WORK=1. POMIRA_WINDOWS_JOBS sets the parallel jobs (default:
# every core). Needs the packages of scripts/packages-windows.txt (scripts/setup.sh windows installs
# them) and, the first time only, root (or sudo) to add a deb-src entry and update apt's lists.
#
# Progress and the time of each step go to standard error; the prefix's path is the one line on
# standard output.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
triplet=x86_64-w64-mingw32
# The toolchain files: CMake's (with wine-run.sh, its emulator) and meson's.
toolchain_files=("$here/cmake/windows/mingw-w64-x86_64.cmake" "$here/cmake/windows/wine-run.sh"
                 "$here/cmake/windows/$triplet.meson")

mode=build
case "${1:-}" in
  '') ;;
  --print-prefix) mode=print ;;
  --rebuild) mode=rebuild ;;
  *) echo "usage: $0 [--print-prefix | --rebuild]" >&2; exit 2 ;;
esac

cache_root=${POMIRA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pomira-windows}
jobs=${POMIRA_WINDOWS_JOBS:-$(nproc 2>/dev/null || echo 2)}
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

say() { printf '%s\n' "$*" >&2; }
die() { say "build-deps: $*"; exit 1; }

for tool in $triplet-gcc-posix $triplet-g++-posix $triplet-windres cmake ninja meson pkg-config \
            dpkg-source make python3 /usr/lib/qt6/libexec/moc; do
  command -v "$tool" >/dev/null || die "$tool is missing: run scripts/setup.sh windows (or install scripts/packages-windows.txt)"
done

# apt-get update, waiting while another apt-get holds the lists' lock (DPkg::Lock::Timeout covers
# dpkg's lock only).
apt_update() {
  local out tries=0
  out=$(mktemp)
  until "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q >"$out" 2>&1; do
    if ! grep -q 'Could not get lock' "$out" || [ $((tries += 1)) -gt 120 ]; then
      cat "$out" >&2; rm -f "$out"; return 1
    fi
    [ "$tries" -eq 1 ] && say "waiting for another apt-get to release its lock…"
    sleep 5
  done
  rm -f "$out"
}

# The newest version of a source package in apt's lists (the one `apt-get source` fetches).
source_version() {
  local best='' v
  for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p'); do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  printf '%s' "$best"
}

# Source packages are listed once apt knows a deb-src entry; the first run adds one, made from the
# binary entries' file, and updates the lists.
sources=(qt6-base harfbuzz icu)
if [ -z "$(source_version qt6-base)" ]; then
  if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    [ -f /etc/apt/sources.list.d/debian.sources ] ||
      die "no deb-src entry and no /etc/apt/sources.list.d/debian.sources to make one from"
    say "adding /etc/apt/sources.list.d/debian-src.sources (Debian's source packages)"
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  fi
  say "updating apt's lists…"
  apt_update
  [ -n "$(source_version qt6-base)" ] || die "apt lists no source package qt6-base"
fi

declare -A version
inputs=
for pkg in "${sources[@]}"; do
  version[$pkg]=$(source_version "$pkg")
  [ -n "${version[$pkg]}" ] || die "apt lists no source package $pkg"
  inputs+="source $pkg ${version[$pkg]}"$'\n'
done
for pkg in g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
           mingw-w64-x86-64-dev libz-mingw-w64-dev googletest qt6-base-dev qt6-base-dev-tools; do
  v=$(dpkg-query -W -f='${Version}' "$pkg" 2>/dev/null) || die "$pkg is not installed"
  inputs+="binary $pkg $v"$'\n'
done
inputs=${inputs%$'\n'}
key=$( { cat "${BASH_SOURCE[0]}" "${toolchain_files[@]}"; echo "$inputs"; } | sha256sum | cut -c1-16)
prefix=$cache_root/$key
stamp=$prefix/.complete

if [ "$mode" = print ]; then
  echo "$prefix"
  exit 0
fi
found() {
  say "Windows libraries: $prefix (built $(cat "$stamp"))"
  echo "$prefix"
  exit 0
}
[ "$mode" = build ] && [ -f "$stamp" ] && found

# One build of a prefix at a time: a second run waits for the first and then finds its result.
mkdir -p "$cache_root"
exec 9>"$cache_root/.$key.lock"
if ! flock -n 9; then
  say "waiting for another build of $prefix…"
  flock 9
fi
[ "$mode" = build ] && [ -f "$stamp" ] && found

# ---- the build ---------------------------------------------------------------------------------
work=${POMIRA_WINDOWS_WORK:-$cache_root/work}/$key
downloads=$cache_root/sources
src=$work/src
build=$work/build
logs=$work/logs
share=$prefix/share/pomira-windows
rm -rf "$prefix" "$work"
mkdir -p "$downloads" "$src" "$build" "$logs" "$share"
say "Building the Windows libraries into $prefix"
say "  $jobs jobs on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); build trees in $work"
echo "$inputs" | sed 's/^/  /' >&2

# The prefix carries its own copies of the toolchain files: Qt's qt.toolchain.cmake names the CMake
# one by its absolute path, and the prefix must not depend on where this checkout is.
cp "${toolchain_files[@]}" "$share/"
echo "$inputs" >"$share/inputs.txt"

timings=$share/timings.txt
: >"$timings"
total_start=$(date +%s)
# Sets cpu_now to the CPU time, in seconds, of the processes this shell has waited for (user +
# system). `times` must run in this shell itself, not in a command substitution.
children_cpu() {
  times >"$logs/.times"
  cpu_now=$(awk 'NR == 2 {
    n = 0
    for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); n += p[1] * 60 + p[2] }
    printf "%.2f", n
  }' "$logs/.times")
}

# step NAME FUNCTION: runs FUNCTION with its output in $logs/NAME.log and records its wall time and
# CPU time (user + system of every process it ran).
step() {
  local name=$1 fn=$2 rc cpu0 wall0 line
  say "== $name (log: $logs/$name.log)"
  children_cpu
  cpu0=$cpu_now
  wall0=$(date +%s.%N)
  set +e
  ( set -euo pipefail; "$fn" ) >"$logs/$name.log" 2>&1
  rc=$?
  set -e
  if [ "$rc" -ne 0 ]; then
    say "$name failed (exit $rc); the end of $logs/$name.log:"
    tail -n 40 "$logs/$name.log" >&2
    exit 1
  fi
  children_cpu
  line=$(awk -v n="$name" -v w0="$wall0" -v w1="$(date +%s.%N)" -v c0="$cpu0" -v c1="$cpu_now" \
    'BEGIN { printf "%-14s %7.1f s wall %7.1f CPU-min", n, w1 - w0, (c1 - c0) / 60 }')
  say "   $line"
  echo "$line" >>"$timings"
}

fetch_sources() {
  cd "$downloads"
  local pkg
  # As root, apt hands the download to its _apt user, which needs to write here.
  if [ "$(id -u)" -eq 0 ]; then chown _apt "$downloads" 2>/dev/null || true; fi
  for pkg in "${sources[@]}"; do
    apt-get source --download-only -q "$pkg=${version[$pkg]}"
  done
}

# dpkg-source applies Debian's patches as it unpacks.
unpack_sources() {
  local pkg dsc
  for pkg in "${sources[@]}"; do
    dsc=$downloads/${pkg}_${version[$pkg]#*:}.dsc
    [ -f "$dsc" ] || { echo "missing $dsc"; return 1; }
    dpkg-source --no-check -x "$dsc" "$src/$pkg"
  done
}

# Only what the editor uses: Core, Gui, Widgets, PrintSupport and Test, the windows and offscreen
# platform plugins, the windowsvista style. Qt shapes text with the HarfBuzz built above (the one
# the editor links, so it is built once); FreeType (for the offscreen plugin), libpng, zlib and
# PCRE2 are Qt's bundled copies. The +dfsg source lacks src/3rdparty/wintab, so tablet events are off. Direct2D stays on: Qt 6.4
# builds its DirectWrite font database, which the windows platform plugin links, only with it.
build_qt() {
  local off=(
    opengl vulkan tabletevent sql network dbus concurrent xml zstd icu
    jpeg gif imageformat_ppm imageformat_xbm
    textmarkdownreader textmarkdownwriter textodfwriter
  )
  local flags=() f
  for f in "${off[@]}"; do flags+=("-DFEATURE_$f=OFF"); done
  for f in freetype png jpeg zlib pcre2 doubleconversion; do flags+=("-DFEATURE_system_$f=OFF"); done
  cmake -G Ninja -S "$src/qt6-base" -B "$build/qt" \
    -DCMAKE_TOOLCHAIN_FILE="$share/mingw-w64-x86_64.cmake" -DPOMIRA_WINDOWS_DEPS="$prefix" \
    -DFEATURE_harfbuzz=ON -DFEATURE_system_harfbuzz=ON \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DINPUT_opengl=no \
    "${flags[@]}"
  cmake --build "$build/qt" --parallel "$jobs"
  cmake --install "$build/qt"
}

build_harfbuzz() {
  meson setup "$build/harfbuzz" "$src/harfbuzz" --cross-file "$share/$triplet.meson" \
    --prefix "$prefix" --libdir lib --buildtype release --default-library shared \
    --wrap-mode nodownload \
    -Dgdi=enabled -Ddirectwrite=enabled -Dfreetype=disabled -Dglib=disabled -Dgobject=disabled \
    -Dcairo=disabled -Dchafa=disabled -Dicu=disabled -Dgraphite=disabled -Dintrospection=disabled \
    -Dtests=disabled -Ddocs=disabled -Dbenchmark=disabled
  meson compile -C "$build/harfbuzz" -j "$jobs"
  meson install -C "$build/harfbuzz"
  write_harfbuzz_config
}

# meson's harfbuzz-config.cmake has no Windows case (it sets harfbuzz_FOUND to 0) and absolute
# paths: this one names the DLLs and their import libraries relative to its own place.
write_harfbuzz_config() {
  local dir=$prefix/lib/cmake/harfbuzz hb_version
  hb_version=$(sed -n 's/^Version: //p' "$prefix/lib/pkgconfig/harfbuzz.pc")
  [ -n "$hb_version" ] || { echo "no version in harfbuzz.pc"; return 1; }
  rm -rf "$dir"
  mkdir -p "$dir"
  cat >"$dir/harfbuzz-config.cmake" <<CONFIG
# HarfBuzz $hb_version for Windows (scripts/windows/build-deps.sh): harfbuzz::harfbuzz, harfbuzz::subset.
get_filename_component(_harfbuzz_prefix "\${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
foreach(_harfbuzz_lib harfbuzz subset)
  set(_harfbuzz_name harfbuzz-\${_harfbuzz_lib})
  if(_harfbuzz_lib STREQUAL "harfbuzz")
    set(_harfbuzz_name harfbuzz)
  endif()
  if(NOT TARGET harfbuzz::\${_harfbuzz_lib})
    add_library(harfbuzz::\${_harfbuzz_lib} SHARED IMPORTED)
    set_target_properties(harfbuzz::\${_harfbuzz_lib} PROPERTIES
      IMPORTED_LOCATION "\${_harfbuzz_prefix}/bin/lib\${_harfbuzz_name}-0.dll"
      IMPORTED_IMPLIB "\${_harfbuzz_prefix}/lib/lib\${_harfbuzz_name}.dll.a"
      INTERFACE_INCLUDE_DIRECTORIES "\${_harfbuzz_prefix}/include/harfbuzz")
  endif()
endforeach()
set_property(TARGET harfbuzz::subset PROPERTY INTERFACE_LINK_LIBRARIES harfbuzz::harfbuzz)
set(harfbuzz_VERSION $hb_version)
unset(_harfbuzz_prefix)
unset(_harfbuzz_lib)
unset(_harfbuzz_name)
CONFIG
  cat >"$dir/harfbuzz-config-version.cmake" <<VERSION
set(PACKAGE_VERSION $hb_version)
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
  if(PACKAGE_FIND_VERSION VERSION_EQUAL PACKAGE_VERSION)
    set(PACKAGE_VERSION_EXACT TRUE)
  endif()
endif()
VERSION
}

icu_options=(--disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex)

# ICU's cross build runs ICU's own tools, so they are built for this machine first.
build_icu_host() {
  mkdir -p "$build/icu-host"
  cd "$build/icu-host"
  "$src/icu/source/configure" "${icu_options[@]}" --disable-static
  make -j "$jobs"
}

build_icu() {
  mkdir -p "$build/icu"
  cd "$build/icu"
  CC=$triplet-gcc-posix CXX=$triplet-g++-posix \
    "$src/icu/source/configure" --host=$triplet --with-cross-build="$build/icu-host" \
    --prefix="$prefix" --enable-shared --disable-static --disable-tools "${icu_options[@]}"
  make -j "$jobs"
  make install
}

build_googletest() {
  cmake -G Ninja -S /usr/src/googletest -B "$build/googletest" \
    -DCMAKE_TOOLCHAIN_FILE="$share/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build "$build/googletest" --parallel "$jobs"
  cmake --install "$build/googletest"
}

# The compiler's runtime DLLs, which every program built with it needs next to it (or on WINEPATH),
# without their debugging information (libstdc++-6.dll: 23 MB with it, 2 MB without).
copy_runtime() {
  local dll path
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    path=$($triplet-g++-posix -print-file-name=$dll)
    [ -f "$path" ] || path=/usr/$triplet/lib/$dll
    [ -f "$path" ] || { echo "no $dll"; return 1; }
    $triplet-strip --strip-debug -o "$prefix/bin/$dll" "$path"
    ls -l "$prefix/bin/$dll"
  done
}

step fetch fetch_sources
step unpack unpack_sources
step harfbuzz build_harfbuzz
step qt build_qt
step icu-host build_icu_host
step icu build_icu
step googletest build_googletest
step runtime copy_runtime

total=$(( $(date +%s) - total_start ))
echo "total $total s wall, $jobs jobs on $(nproc) cores, load at the end $(cut -d' ' -f1-3 /proc/loadavg)" >>"$timings"
say "   total          $total s wall; prefix $(du -sh "$prefix" | cut -f1); times in $timings"
cp -r "$logs" "$share/logs"
if [ "${POMIRA_WINDOWS_KEEP_WORK:-0}" != 1 ]; then
  rm -rf "$work"
fi
date -u +%Y-%m-%dT%H:%M:%SZ >"$stamp"
echo "$prefix"
