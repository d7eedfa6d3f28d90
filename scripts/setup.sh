#!/usr/bin/env bash
# Installs what is missing, builds, and then runs the editor or the test suite.
#   scripts/setup.sh run [FILE]   build and start the editor (FILE is opened)
#   scripts/setup.sh test         the whole test suite headless: the Linux part, then the Windows part
#   scripts/setup.sh linux        the Linux part: built with gcc and run (in C.UTF-8, then again in
#                                 ja_JP.UTF-8), again built with clang, and again under
#                                 AddressSanitizer and UndefinedBehaviorSanitizer; as root every run
#                                 sees a default printer (a cupsd of their own), and a test that
#                                 sends it a job fails the run
#   scripts/setup.sh windows      the Windows part: installs the cross toolchain, builds its
#                                 libraries once (a cache in ~/.cache/pomira-windows), cross-builds
#                                 the editor and its tests, runs them under wine and writes
#                                 dist/pomira-<version>-win64.zip and dist/pomira-<version>-setup.exe
#   scripts/setup.sh build        only install and build the editor (without the tests)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
what=${1:-run}
[ $# -gt 0 ] && shift

# Installs the packages of the lists named (scripts/packages-<list>.txt) that are missing.
install_missing() {
  local missing=() list
  for list in "$@"; do
    while read -r pkg; do
      case "$pkg" in ''|'#'*) continue ;; esac
      if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
      fi
    done < "$here/scripts/packages-$list.txt"
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  # Another apt-get may hold apt's locks: dpkg's is waited for (DPkg::Lock::Timeout), the lists'
  # lock, which that option does not cover, by trying the update again.
  local tries=0 log
  log=$(mktemp)
  until "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q >"$log" 2>&1; do
    if ! grep -q 'Could not get lock' "$log" || [ $((tries += 1)) -gt 120 ]; then
      cat "$log" >&2; rm -f "$log"; return 1
    fi
    sleep 5
  done
  rm -f "$log"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "${missing[@]}"
}

# Generates the Japanese UTF-8 locale (the locales package has it, but only what /etc/locale.gen
# names is generated): the suite runs once more in it, as on a Japanese desktop.
generate_japanese_locale() {
  locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Generating the locale ja_JP.UTF-8"
  "${sudo[@]}" sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)$/\1/' /etc/locale.gen
  grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo[@]}" locale-gen >/dev/null
}

jobs=$(nproc 2>/dev/null || echo 2)

linux_suite() {
  install_missing run test
  generate_japanese_locale
  export QT_QPA_PLATFORM=offscreen
  # The runs are in C.UTF-8 whatever the caller's locale, and once more in Japanese.
  unset LC_ALL LC_CTYPE LC_MESSAGES LC_TIME LC_COLLATE LC_NUMERIC LANGUAGE
  export LANG=C.UTF-8
  # A desktop has a default printer: the tests run with one, so that none can reach it unasked.
  cups_dir=$(mktemp -d "${TMPDIR:-/tmp}/pomira-cups-XXXXXX")
  trap 'bash "$here/scripts/local-cups.sh" stop "$cups_dir" >/dev/null 2>&1 || true; rm -rf "$cups_dir"' EXIT
  if [ "$(id -u)" -eq 0 ]; then
    CUPS_SERVER=$(bash "$here/scripts/local-cups.sh" start "$cups_dir")
    export CUPS_SERVER
    echo "Default printer for the tests: $(lpstat -d) on $CUPS_SERVER"
  else
    echo "Not root: the tests run against this machine's own CUPS set-up"
  fi
  cmake --preset ci
  cmake --build --preset ci -j "$jobs"
  ctest --preset ci -j "$jobs"
  ctest --preset japanese -j "$jobs"
  # The same with clang, whose warnings differ from gcc's and are errors too; the package checks
  # stay with the gcc build, the one shipped (glibc 2.36 fortifies none of its functions under clang).
  cmake --preset clang
  cmake --build --preset clang -j "$jobs"
  ctest --preset clang -j "$jobs"
  # Leaks fail the run, except the caches that libraries keep until exit on purpose (tests/lsan.supp).
  export ASAN_OPTIONS=abort_on_error=1 LSAN_OPTIONS=suppressions=$here/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1
  cmake --preset asan
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs"
  if [ -n "${CUPS_SERVER:-}" ]; then
    bash "$here/scripts/local-cups.sh" stop "$cups_dir"
  fi
}

# The Windows libraries are built from Debian's source packages, which apt lists only with a
# deb-src entry. scripts/windows/build-deps.sh makes one from a deb822 debian.sources; a machine
# whose entries are one-line ones in /etc/apt/sources.list gets the same lines as deb-src here.
add_debian_source_lines() {
  grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/ && return 0
  [ -f /etc/apt/sources.list.d/debian.sources ] && return 0
  grep -qs '^deb ' /etc/apt/sources.list || return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Adding /etc/apt/sources.list.d/pomira-deb-src.list (Debian's source packages)"
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | "${sudo[@]}" tee /etc/apt/sources.list.d/pomira-deb-src.list >/dev/null
}

windows_suite() {
  # The Windows toolchain: Debian's mingw-w64 and wine, and Qt, ICU, HarfBuzz and GoogleTest
  # cross-built from Debian's sources once into a cache outside the checkout (scripts/windows/).
  # Then the program and its tests for Windows (the windows preset), the tests under wine as on
  # Japanese Windows (scripts/windows/run-tests.sh), and the packages in dist/.
  install_missing run test windows
  generate_japanese_locale
  add_debian_source_lines
  deps=$(bash scripts/windows/build-deps.sh)
  export POMIRA_WINDOWS_DEPS=$deps
  cmake --preset windows
  cmake --build --preset windows -j "$jobs"
  bash scripts/windows/run-tests.sh --build "$here/build/windows" --deps "$deps" -j "$jobs"
  # The packages are the ones the tests made and installed (the packages test writes them).
  mkdir -p "$here/dist"
  cp build/windows/tests/windows/dist/pomira-*-win64.zip build/windows/tests/windows/dist/pomira-*-setup.exe "$here/dist/"
  ls -l "$here"/dist/pomira-*
}


case "$what" in
  run)
    install_missing run
    [ -d build/default ] || echo "building the editor (first run only)…"
    cmake --preset default -DPOMIRA_TESTS=OFF >/dev/null
    cmake --build --preset default -j "$jobs" --target pomira
    exec ./build/default/app/pomira "$@"
    ;;
  build)
    install_missing run
    cmake --preset default -DPOMIRA_TESTS=OFF
    cmake --build --preset default -j "$jobs"
    ;;
  test)
    # Each part in a shell of its own: the Linux part's environment (offscreen Qt, the sanitizers'
    # options, the test printer) is not the Windows part's.
    started=$SECONDS
    ( linux_suite )
    echo "The Linux part took $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
    started=$SECONDS
    ( windows_suite )
    echo "The Windows part took $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
    ;;
  linux)
    linux_suite
    ;;
  windows)
    windows_suite
    ;;
  *)
    echo "usage: scripts/setup.sh run [FILE] | test | linux | windows | build" >&2
    exit 2
    ;;
esac
