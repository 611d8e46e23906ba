#!/usr/bin/env bash
# Times the import of ncdu's export of the 400,000-file tree against the peers reading the same
# file in one run with warm caches: tokiro's importer, Boost.JSON's DOM parse of the text (the
# floor of any reader that holds it whole), `ncdu -f` and `gdu -f`. Prints the rate and peak
# memory of each, and beside them the peak of `tokiro --scan` of the tree itself, which builds
# the same tree.
#   BENCH_DIR  where the tree is built and kept between runs (default /tmp/tokiro-bench)
#   RUNS       timed runs per command (default 7)
#   BUILD      the build folder to take the programs from (default build/release, built here)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
data=${BENCH_DIR:-/tmp/tokiro-bench}
runs=${RUNS:-7}
bin=${BUILD:-}
if [ -z "$bin" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" >/dev/null
  bin=$repo/build/release
fi
tokiro=$bin/cli/tokiro
import=$bin/bench/tokiro_bench_import

mkdir -p "$data"
if [ ! -e "$data/tree400k.done" ]; then
  rm -rf "${data:?}/tree400k"
  "$bin/bench/tokiro_bench_make_tree" tree "$data/tree400k" 400000 40000
  touch "$data/tree400k.done"
fi
export_file=$data/tree400k.ncdu.json
ncdu --ignore-config -0 -x -o "$export_file" "$data/tree400k"
mb=$(stat -c %s "$export_file" | awk '{printf "%.1f", $1 / 1e6}')
echo "== ncdu's export of $data/tree400k: $mb MB; $("$import" "$export_file")"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$out/import.json" \
  -n tokiro "$import $export_file" \
  -n boost-dom "$import --parse $export_file" \
  -n ncdu "ncdu --ignore-config -0 -f $export_file -o /dev/null" \
  -n gdu "gdu -n -f $export_file" >/dev/null 2>&1
peak() { for _ in 1 2 3; do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; done | sort -n | sed -n 2p; }
{
  peak "$import" "$export_file"
  peak "$import" --parse "$export_file"
  peak ncdu --ignore-config -0 -f "$export_file" -o /dev/null
  peak gdu -n -f "$export_file"
  peak "$tokiro" --scan "$data/tree400k"
} >"$out/import.mem"
python3 - "$out" "$mb" <<'PY'
import json, statistics, sys
out, mb = sys.argv[1], float(sys.argv[2])
runs = {r["command"]: statistics.median(r["times"]) for r in json.load(open(f"{out}/import.json"))["results"]}
mem = [int(x) for x in open(f"{out}/import.mem").read().split()]
base = runs["tokiro"]
print(f"{'reader':<10} {'median s':>9} {'MB/s':>7} {'× tokiro':>9} {'peak MB':>8}")
for (name, t), kib in zip(runs.items(), mem):
    print(f"{name:<10} {t:9.3f} {mb / t:7.0f} {t / base:9.2f} {kib / 1024:8.1f}")
print(f"tokiro --scan of the tree itself: peak {mem[4] / 1024:.1f} MB")
PY
