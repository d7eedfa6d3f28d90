#!/usr/bin/env bash
# Installs what is missing, builds, and then runs the editor or the test suite.
#   scripts/setup.sh run [FILE]   build and start the editor (FILE is opened)
#   scripts/setup.sh test         build and run the whole test suite headless, then again
#                                 under AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/setup.sh build        only install and build
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
what=${1:-run}
[ $# -gt 0 ] && shift

install_missing() {
  local missing=()
  while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$here/scripts/packages.txt"
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

case "$what" in
  run)
    install_missing
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$jobs" --target pomira
    exec ./build/default/app/pomira "$@"
    ;;
  build)
    install_missing
    cmake --preset default
    cmake --build --preset default -j "$jobs"
    ;;
  test)
    install_missing
    export QT_QPA_PLATFORM=offscreen
    cmake --preset ci
    cmake --build --preset ci -j "$jobs"
    ctest --preset ci -j "$jobs"
    # Qt and fontconfig keep caches until exit on purpose: leaks are not reported.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
    cmake --preset asan
    cmake --build --preset asan -j "$jobs"
    ctest --preset asan -j "$jobs"
    ;;
  *)
    echo "usage: scripts/setup.sh run [FILE] | test | build" >&2
    exit 2
    ;;
esac
