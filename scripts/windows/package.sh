#!/usr/bin/env bash
# Makes the Windows packages from a build of the windows preset:
#   dist/pomira-<version>-win64.zip    a portable folder: the program, the DLLs and Qt plugins it
#                                      loads, Qt's Japanese translations, the help, the licences
#   dist/pomira-<version>-setup.exe    the same folder as an installer (NSIS) for the current user,
#                                      without administrator rights
#
#   scripts/windows/package.sh [--build DIR] [--deps DIR] [--out DIR]
#
#   --build DIR  the build folder (default build/windows)
#   --deps DIR   the Windows libraries of build-deps.sh (default $POMIRA_WINDOWS_DEPS, else
#                build-deps.sh --print-prefix)
#   --out DIR    where the packages go (default dist/)
#
# The DLLs are the ones the program and its plugins name, followed from DLL to DLL through their
# import tables, so that nothing the program needs is missing and nothing else comes along.
# File times are those of the last commit (SOURCE_DATE_EPOCH when set), so that two builds of
# the same sources make the same zip.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$here/build/windows
deps=${POMIRA_WINDOWS_DEPS:-}
out=$here/dist
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --deps) deps=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--deps DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done
[ -n "$deps" ] || deps=$(bash "$here/scripts/windows/build-deps.sh" --print-prefix)
die() { echo "package: $*" >&2; exit 1; }
[ -f "$build/app/pomira.exe" ] || die "$build/app/pomira.exe is missing: build the windows preset first"
[ -d "$deps/bin" ] || die "$deps is not a folder of build-deps.sh"
for tool in x86_64-w64-mingw32-objdump x86_64-w64-mingw32-strip zip makensis; do
  command -v "$tool" >/dev/null || die "$tool is missing: run scripts/setup.sh windows"
done

# 2.0.0 -> 2.00, as the program's About box and resources say it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
IFS=. read -r major minor patch <<<"$version"
version=$major.$minor${patch:-0}
name=pomira-$version-win64
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}

work=$(mktemp -d "${TMPDIR:-/tmp}/pomira-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/$name
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations" "$stage/help" "$out"

cp "$build/app/pomira.exe" "$stage/"
cp "$deps/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$deps/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# Where a DLL the files name may come from; any other is the system's own.
dll_dirs=("$deps/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
find_dll() {
  local dir found
  for dir in "${dll_dirs[@]}"; do
    found=$(find "$dir" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
    if [ -n "$found" ]; then
      printf '%s\n' "$found"
      return 0
    fi
  done
  return 1
}
pending=("$stage/pomira.exe" "$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll")
declare -A seen
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    if source=$(find_dll "$dll"); then
      cp "$source" "$stage/$dll"
      pending+=("$stage/$dll")
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Without their debugging information (the build keeps it).
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Qt looks for its plugins and translations beside the program, never in the build machine's folders.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$stage/qt.conf"
translations=/usr/share/qt6/translations
[ -f "$translations/qtbase_ja.qm" ] || die "$translations/qtbase_ja.qm is missing (qt6-translations-l10n)"
cp "$translations/qtbase_ja.qm" "$stage/translations/"
cp "$here"/docs/help/* "$stage/help/"

# Text files for Notepad: CR LF.
crlf() { sed 's/\r*$/\r/' "$@"; }
crlf "$here/LICENSE" >"$stage/LICENSE.txt"
{
  echo "ﾎﾟﾐﾗ for Windows carries these libraries, built from Debian's sources (qt6-base, icu,"
  echo "harfbuzz, the mingw-w64 runtime and GCC's run-time libraries). Their copyright files follow,"
  echo "then the GNU licences they name. Qt is linked as DLLs that may be replaced."
  for doc in libqt6core6 libicu72 libharfbuzz0b gcc-mingw-w64-base mingw-w64-common; do
    printf '\n==== %s\n\n' "$doc"
    cat "/usr/share/doc/$doc/copyright"
  done
  for licence in LGPL-3 GPL-3; do
    printf '\n==== %s\n\n' "$licence"
    cat "/usr/share/common-licenses/$licence"
  done
} | crlf >"$stage/THIRD-PARTY-NOTICES.txt"

find "$stage" -exec touch -h -d "@$epoch" {} +
zip_file=$out/$name.zip
rm -f "$zip_file"
(cd "$work" && find "$name" -print | LC_ALL=C sort | zip -q -X -D -@ "$zip_file")
echo "package: $zip_file"

# The installer's file list, installed and removed again one by one: the uninstaller takes away
# what it put there and nothing else (the settings in the registry stay).
install_list=$work/install-files.nsh
remove_list=$work/remove-files.nsh
: >"$install_list"
: >"$remove_list"
(cd "$stage" && find . -type d | LC_ALL=C sort) | while read -r dir; do
  dir=${dir#./}
  win=${dir//\//\\}
  [ "$dir" = . ] && win=
  echo "SetOutPath \"\$INSTDIR${win:+\\$win}\"" >>"$install_list"
  (cd "$stage/$dir" && find . -maxdepth 1 -type f | LC_ALL=C sort) | while read -r file; do
    file=${file#./}
    echo "File \"$stage/$dir/$file\"" >>"$install_list"
    echo "Delete \"\$INSTDIR\\${win:+$win\\}$file\"" >>"$remove_list"
  done
done
(cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r dir; do
  dir=${dir#./}
  echo "RMDir \"\$INSTDIR\\${dir//\//\\}\"" >>"$remove_list"
done
setup=$out/pomira-$version-setup.exe
SOURCE_DATE_EPOCH=$epoch makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DOUTFILE="$setup" \
  -DINSTALL_FILES="$install_list" -DREMOVE_FILES="$remove_list" -DICON="$build/app/pomira.ico" \
  "$here/scripts/windows/installer.nsi"
echo "package: $setup"
