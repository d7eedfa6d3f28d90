#!/usr/bin/env bash
# Runs the whole benchmark suite: builds it, writes its data once, and prints every figure beside
# its reference (wc -l, cat, grep -c, sed) measured in the same run.
#   bench/run.sh                 everything
#   bench/run.sh --quick         without the 1 GiB files
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
quick=0
[ "${1:-}" = "--quick" ] && quick=1

export QT_QPA_PLATFORM=offscreen
export POMIRA_BENCH_DATA=${POMIRA_BENCH_DATA:-$here/build/bench-data}
mkdir -p "$POMIRA_BENCH_DATA"

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target pomira_bench_data \
  $(cd bench && ls *Bench.cpp | sed 's/\.cpp$//')

gen() { # name bytes breaks codepage
  local f="$POMIRA_BENCH_DATA/$1"
  if [ ! -f "$f" ] || [ "$(stat -c %s "$f")" -ne "$2" ]; then
    echo "writing $f"
    ./build/default/bench/pomira_bench_data "$f" "$2" "$3" "$4"
  fi
}
gen ja-100m-crlf-utf8.txt 100000000 crlf utf8
gen ja-100m-lf-utf8.txt 100000000 lf utf8
gen ja-100m-crlf-cp932.txt 100000000 crlf cp932
gen ja-100m-lf-cp932.txt 100000000 lf cp932
gen ja-10m-one-line-utf8.txt 10000000 none utf8
if [ $quick -eq 0 ]; then
  # 2^30 - 32 MiB: the editor's limit is 2^30 bytes once every line break is CR LF, and the
  # keystroke figures need room to type.
  gen ja-1g-crlf-utf8.txt 1040187392 crlf utf8
  gen ja-1g-lf-utf8.txt 1040187392 lf utf8
fi
# Warm the page cache so the editor and the reference tools read the same way.
cat "$POMIRA_BENCH_DATA"/*.txt > /dev/null

echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
filter=()
[ $quick -eq 1 ] && filter=(--benchmark_filter='-.*1GiB.*')
echo "== suite: each figure beside its reference"
./build/default/bench/SuiteBench "${filter[@]}" --benchmark_counters_tabular=true
for b in build/default/bench/*Bench; do
  [ "$(basename "$b")" = SuiteBench ] && continue
  echo "== $(basename "$b")"
  "$b"
done
