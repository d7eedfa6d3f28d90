#!/usr/bin/env bash
# Runs the whole benchmark suite: builds it (the Release preset), writes its data once, and prints
# every figure beside its floor (wc -l, cat, grep -c, sed) taken in turns with it on the same file,
# then one table of them all with the machine's cores and load.
#   bench/run.sh                 everything
#   bench/run.sh --quick         without the 1 GiB files
#   bench/run.sh --filter RE     only the benchmarks RE matches, in every program
#   bench/run.sh --append        adds to the table of the run before instead of starting a new one
#   bench/run.sh --table         only prints the table of the runs before
#   bench/run.sh --preset NAME   another build preset (default: release; default is RelWithDebInfo)
# Prefix with `taskset -c LIST` to pin the run to some cores.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
quick=0 append=0 tableOnly=0 filter= preset=release
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --append) append=1 ;;
    --table) tableOnly=1 ;;
    --filter) filter=$2; shift ;;
    --preset) preset=$2; shift ;;
    *) echo "usage: $0 [--quick] [--filter RE] [--append] [--table] [--preset NAME]" >&2; exit 2 ;;
  esac
  shift
done

export QT_QPA_PLATFORM=offscreen
export POMIRA_BENCH_DATA=${POMIRA_BENCH_DATA:-$here/build/bench-data}
export POMIRA_BENCH_SUMMARY=${POMIRA_BENCH_SUMMARY:-$here/build/bench-summary.tsv}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$here/build/bench-runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

machine() {
  echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(grep -c ^processor /proc/cpuinfo) cores" \
       "(this run on $(nproc): $(taskset -pc $$ 2>/dev/null | sed 's/.*: //')), $(free -g | awk '/^Mem:/ {print $2}') GB," \
       "$(uname -sr)"
}
load() { echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(grep -c ^processor /proc/cpuinfo) cores"; }

# The table of every figure reported since the run began, ready to paste into bench/README.md.
table() {
  echo
  echo "== summary ($(head -n 1 "$POMIRA_BENCH_SUMMARY.head" 2>/dev/null || true))"
  tail -n +2 "$POMIRA_BENCH_SUMMARY.head" 2>/dev/null || true
  echo
  echo "| figure | measured | floor in the same run | ratio | target | | load |"
  echo "|---|---|---|---|---|---|---|"
  [ -f "$POMIRA_BENCH_SUMMARY" ] && awk -F'\t' '{ printf "| %s | %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6, $7 }' "$POMIRA_BENCH_SUMMARY"
  return 0
}
if [ $tableOnly -eq 1 ]; then
  table
  exit 0
fi

mkdir -p "$POMIRA_BENCH_DATA" "$(dirname "$POMIRA_BENCH_SUMMARY")"
if [ $append -eq 0 ]; then
  : > "$POMIRA_BENCH_SUMMARY"
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), bench/run.sh $([ $quick -eq 1 ] && echo --quick)${filter:+ --filter '$filter'} (preset $preset)" > "$POMIRA_BENCH_SUMMARY.head"
  echo "$(machine)" >> "$POMIRA_BENCH_SUMMARY.head"
  echo "$(load) at the start" >> "$POMIRA_BENCH_SUMMARY.head"
else
  echo "appended $(date -u '+%H:%M UTC'): bench/run.sh $([ $quick -eq 1 ] && echo --quick)${filter:+ --filter '$filter'}, $(nproc) cores, $(load) at the start" >> "$POMIRA_BENCH_SUMMARY.head"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target pomira_bench_data \
  $(cd bench && ls *Bench.cpp | sed 's/\.cpp$//')
build=$here/build/$preset # every preset builds in build/NAME

gen() { # name bytes breaks codepage
  local f="$POMIRA_BENCH_DATA/$1"
  if [ ! -f "$f" ] || [ "$(stat -c %s "$f")" -ne "$2" ]; then
    echo "writing $f"
    "$build/bench/pomira_bench_data" "$f" "$2" "$3" "$4"
  fi
}
gen ja-10m-crlf-utf8.txt 10000000 crlf utf8
gen ja-10m-lf-utf8.txt 10000000 lf utf8
gen ja-100m-crlf-utf8.txt 100000000 crlf utf8
gen ja-100m-lf-utf8.txt 100000000 lf utf8
gen ja-100m-crlf-cp932.txt 100000000 crlf cp932
gen ja-100m-lf-cp932.txt 100000000 lf cp932
gen ja-10m-one-line-utf8.txt 10000000 none utf8
gen ja-100m-one-line-utf8.txt 100000000 none utf8
# Lines of a million bytes that could each lead a CP932 pair (＝ is 81 81).
gen ja-50m-lead-runs-cp932.txt 50000000 crlf cp932-lead-runs
if [ $quick -eq 0 ]; then
  # 2^30 - 32 MiB: the editor's limit is 2^30 bytes once every line break is CR LF, and the
  # keystroke figures need room to type.
  gen ja-1g-crlf-utf8.txt 1040187392 crlf utf8
  gen ja-1g-lf-utf8.txt 1040187392 lf utf8
  # Under 2^30 bytes as it stands, over it once its line breaks are CR LF: refused.
  gen ja-1g-too-large-lf-utf8.txt 1073741765 lf utf8
fi
# Warm the page cache so the editor and the reference tools read the same way.
if [ $quick -eq 1 ]; then
  cat "$POMIRA_BENCH_DATA"/ja-10*.txt "$POMIRA_BENCH_DATA"/ja-50m*.txt > /dev/null
else
  cat "$POMIRA_BENCH_DATA"/*.txt > /dev/null
fi

echo "== $(machine)"
echo "== $(load)"
args=()
if [ -n "$filter" ]; then
  args=(--benchmark_filter="$filter")
elif [ $quick -eq 1 ]; then
  args=(--benchmark_filter='-.*1GiB.*')
fi
start=$(date +%s)
for name in SuiteBench $(cd bench && ls *Bench.cpp | sed 's/\.cpp$//' | grep -vx SuiteBench); do
  echo "== $name ($(load))"
  "$build/bench/$name" "${args[@]}" --benchmark_counters_tabular=true
done
echo "== done in $(( $(date +%s) - start )) s, $(load)"
echo "$(load) at the end ($(( $(date +%s) - start )) s)" >> "$POMIRA_BENCH_SUMMARY.head"
table
