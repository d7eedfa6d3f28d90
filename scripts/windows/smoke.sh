#!/usr/bin/env bash
# Checks the Windows libraries of scripts/windows/build-deps.sh end to end: builds the small
# project in scripts/windows/smoke/ with cmake/windows/mingw-w64-x86_64.cmake against them and runs
# its tests under wine through ctest (scripts/windows/wine-env.sh). A hang fails after 10 minutes.
#   scripts/windows/smoke.sh [DEPS]     DEPS: the libraries' folder (default: build-deps.sh's)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
deps=${1:-$(bash "$here/scripts/windows/build-deps.sh")}
[ -f "$deps/.complete" ] || { echo "smoke: $deps is not a finished build of build-deps.sh" >&2; exit 1; }
build=$(mktemp -d "${TMPDIR:-/tmp}/pomira-windows-smoke-XXXXXX")
trap 'rm -rf "$build"' EXIT
jobs=${POMIRA_WINDOWS_JOBS:-$(nproc 2>/dev/null || echo 2)}

start=$(date +%s)
cmake -G Ninja -S "$here/scripts/windows/smoke" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/windows/mingw-w64-x86_64.cmake" -DPOMIRA_WINDOWS_DEPS="$deps" \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" --parallel "$jobs" >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 1; }
echo "smoke: built in $(( $(date +%s) - start )) s"
timeout 600 bash "$here/scripts/windows/wine-env.sh" --deps "$deps" -- \
  ctest --test-dir "$build" --output-on-failure --timeout 120
echo "smoke: passed in $(( $(date +%s) - start )) s"
