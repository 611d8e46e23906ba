#!/usr/bin/env bash
# Times `tokiro --export` against `ncdu -o` and `gdu -o` writing the same tree's ncdu JSON
# export to a file, and against `tokiro --scan` of the same tree, warm cache, all interleaved in
# each round so that a change in the machine's load hits all of them alike. Prints the median
# time and peak memory of each, the ratios to tokiro's export and the export's time over the
# scan's, and checks that tokiro's text is ncdu's but for the metadata line.
#   BENCH_DIR    where the trees are built and kept between runs (default /tmp/tokiro-bench)
#   RUNS         rounds (default 7)
#   BENCH_TREES  space-separated folders to measure instead (default: tree400k, flat200k, built
#                when missing)
#   BEFORE       the tokiro binary of another build (an earlier commit, say): its export and scan
#                take their turns in the same rounds, and its text must be this build's
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
data=${BENCH_DIR:-/tmp/tokiro-bench}
runs=${RUNS:-7}

need=()
for tool in gdu:gdu ncdu:ncdu /usr/bin/time:time python3:python3; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get install -y --no-install-recommends "${need[@]}"
fi

cmake --preset release >/dev/null
cmake --build --preset release -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target tokiro tokiro_bench_make_tree \
  tokiro_bench_idle >/dev/null
bin=$repo/build/release
tokiro=$bin/cli/tokiro

mkdir -p "$data"
build() { # name, make_tree arguments... (the trees of bench/scan.sh)
  local name=$1; shift
  if [ ! -e "$data/$name.done" ]; then
    rm -rf "${data:?}/$name"
    echo "building $name ..." >&2
    "$bin/bench/tokiro_bench_make_tree" "$1" "$data/$name" "${@:2}"
    touch "$data/$name.done"
  fi
}
if [ -n "${BENCH_TREES:-}" ]; then
  read -ra trees <<<"$BENCH_TREES"
else
  build tree400k tree 400000 40000
  build flat200k flat 200000
  trees=("$data/tree400k" "$data/flat200k")
fi
# The exports go beside the trees, on the same disk: /tmp may be a memory file system.
out=$(mktemp -d "$data/export-XXXXXX")
trap 'rm -rf "$out"' EXIT

# "seconds KiB" of one command whose standard output is not wanted.
measure() {
  /usr/bin/time -f "%e %M" -o "$out/time" "$@" >/dev/null 2>&1
  cat "$out/time"
}

# The median peak KiB of five runs of a command: one run's moves by a hundred KiB or more.
peak() {
  for _ in 1 2 3 4 5; do measure "$@" | cut -d' ' -f2; done | sort -n | sed -n 3p
}

mkdir -p "$out/empty"
echo "empty folder: tokiro $(peak "$tokiro" --export "$out/empty" "$out/e.json") KiB," \
  "ncdu $(peak ncdu -0 -x -o "$out/e.json" "$out/empty") KiB," \
  "gdu $(peak gdu -x -n -p -o "$out/e.json" "$out/empty") KiB;" \
  "a C++ program that does nothing, linked as tokiro is, $(peak "$bin/bench/tokiro_bench_idle") KiB"

before=${BEFORE:-}
tools=(tokiro tokiro-scan ncdu gdu)
[ -n "$before" ] && tools+=(before before-scan)
for t in "${trees[@]}"; do
  name=$(basename "$t")
  : >"$out/$name.runs"
  # One round unmeasured warms the cache for all of them.
  for round in $(seq 0 "$runs"); do
    for tool in "${tools[@]}"; do
      case $tool in
        tokiro) cmd=("$tokiro" --export "$t" "$out/$tool.json") ;;
        tokiro-scan) cmd=("$tokiro" --scan "$t") ;;
        ncdu) cmd=(ncdu -0 -x -o "$out/$tool.json" "$t") ;;
        gdu) cmd=(gdu -x -n -p -o "$out/$tool.json" "$t") ;;
        before) cmd=("$before" --export "$t" "$out/$tool.json") ;;
        before-scan) cmd=("$before" --scan "$t") ;;
      esac
      result=$(measure "${cmd[@]}")
      [ "$round" -gt 0 ] && echo "$tool $result" >>"$out/$name.runs"
    done
  done
  same=no
  cmp -s <(sed 1d "$out/tokiro.json") <(sed 1d "$out/ncdu.json"; echo) && same=yes
  echo "== $t ($(du -sh "$out/tokiro.json" | cut -f1) of JSON; tokiro's text is ncdu's but for the metadata: $same)"
  if [ -n "$before" ]; then
    same=no
    cmp -s <(sed 1d "$out/tokiro.json") <(sed 1d "$out/before.json") && same=yes
    echo "   the text of BEFORE's export is this build's but for the metadata: $same"
  fi
  python3 - "$out/$name.runs" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(lambda: ([], []))
for line in open(sys.argv[1]):
    tool, seconds, kib = line.split()
    runs[tool][0].append(float(seconds))
    runs[tool][1].append(int(kib))
t = statistics.median(runs["tokiro"][0])
m = statistics.median(runs["tokiro"][1])
print(f"{'command':12} {'median s':>9} {'÷ tokiro':>9} {'peak KiB':>9} {'÷ tokiro':>9}")
for tool, (secs, kibs) in runs.items():
    s, k = statistics.median(secs), statistics.median(kibs)
    print(f"{tool:12} {s:9.3f} {s / t:9.2f} {k:9.0f} {k / m:9.2f}")
for export, scan in (("tokiro", "tokiro-scan"), ("before", "before-scan")):
    if export in runs and scan in runs:
        ratio = statistics.median(runs[export][0]) / statistics.median(runs[scan][0])
        print(f"{export}: export ÷ scan of the same tree {ratio:.2f}")
PY
done
