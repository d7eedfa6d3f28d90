#!/usr/bin/env bash
# Runs the tests of a build of the windows preset under wine, as on Japanese Windows:
#
#   scripts/windows/run-tests.sh [--build DIR] [--deps DIR] [--prefix DIR] [CTEST ARGUMENTS...]
#
#   --build DIR   the build folder (default build/windows)
#   --deps DIR    the Windows libraries (default $POMIRA_WINDOWS_DEPS, else build-deps.sh's)
#   --prefix DIR  a wine prefix to keep between runs (default: a fresh one, removed afterwards)
#
# Each test sets its locale: C.UTF-8 (the UTF-8 code page, as the Linux tests run) or, for the
# cases about Japanese Windows, ja_JP.UTF-8, which gives ACP 932 and the locale ja-JP (it must be
# generated: scripts/setup.sh windows does it). Wine finds its fonts through fontconfig: the
# tests' configuration (tests/CMakeLists.txt) makes it see the tests' fonts and no others, from
# the prefix's first start on. Exits with ctest's status.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$here/build/windows
deps=${POMIRA_WINDOWS_DEPS:-}
prefix=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --deps) deps=$2; shift 2 ;;
    --prefix) prefix=(--prefix "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ -n "$deps" ] || deps=$(bash "$here/scripts/windows/build-deps.sh" --print-prefix)
[ -f "$build/CTestTestfile.cmake" ] || { echo "run-tests: $build has no tests: build the windows preset" >&2; exit 1; }
locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' ||
  { echo "run-tests: the locale ja_JP.UTF-8 is missing: run scripts/setup.sh windows" >&2; exit 1; }
export LANG=C.UTF-8 LC_ALL=
export FONTCONFIG_FILE=$build/tests/fonts/fonts.conf
export QT_QPA_FONTDIR="Z:$build/tests/fonts/files"
exec bash "$here/scripts/windows/wine-env.sh" "${prefix[@]}" --deps "$deps" -- \
  ctest --test-dir "$build" --output-on-failure -j 4 "$@"
