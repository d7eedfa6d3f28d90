#!/bin/sh
# The full-size reliability runs, too long for the test suite: 340 kill -9 cycles during saves of a
# 50 MB file; as many during saves in place of a 50 MB file with a second name and of one in a
# folder that takes no new files, each counting the files left torn right after the kill and after
# the next open (which must complete every cut save: torn 0); 16 hive writers closing 100 times
# each at once, 60 kill rounds of 16 hive writers, invalid-byte round trips. The test suite runs
# smaller versions of each.
#   tools/stress/reliability.sh [PRESET] [pomira-stress options...]   (PRESET: ci unless given)
# It configures the preset's build folder when that has not been done yet, and builds pomira-stress.
# Prints one line of figures per run and exits non-zero when one of them found a fault.
set -eu
cd "$(dirname "$0")/../.."
preset=ci
case "${1:-}" in
  ""|-*) ;;
  *) preset=$1; shift ;;
esac
[ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target pomira-stress >/dev/null
scratch=build/$preset/stress-$(date +%Y%m%d-%H%M%S)
echo "pomira-stress on $(git rev-parse --short HEAD) ($preset build), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
"build/$preset/tools/stress/pomira-stress" "$scratch" "$@" || status=$?
echo "load afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$scratch"
exit $status
