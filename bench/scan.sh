#!/usr/bin/env bash
# Times the scan against its peers in one run, on three generated trees and /usr: tokiro --scan
# (parallel), the serial walk, du, gdu, ncdu and a bare parallel walk that only sums st_blocks,
# hard links once (the floor), each at one thread per core and at 64. Commands take turns
# (A B C … A B C …) so that a change of load moves them alike. Prints medians with their
# spread, ratios to tokiro and peak memory, then the parallel and serial walks limited to two
# cores.
#   BENCH_DIR  where the trees are built and kept between runs (default /tmp/tokiro-bench)
#   RUNS       timed runs per command (default 7)
#   BENCH_TREES  space-separated folders to measure instead (default: the three trees and /usr)
#   COLD=1     drop the page cache before every run (root only): the first scan after a boot
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
data=${BENCH_DIR:-/tmp/tokiro-bench}
runs=${RUNS:-7}

need=()
cold=()
if [ "${COLD:-0}" = 1 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "COLD=1 drops the page cache, which needs root" >&2; exit 1; }
  cold=(--cold)
fi

for tool in gdu:gdu ncdu:ncdu /usr/bin/time:time taskset:util-linux python3:python3; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get install -y --no-install-recommends "${need[@]}"
fi

cmake --preset release >/dev/null
cmake --build --preset release -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" >/dev/null
bin=$repo/build/release
tokiro=$bin/cli/tokiro
walk=$bin/bench/tokiro_bench_walk
floor=$bin/bench/tokiro_bench_floor

mkdir -p "$data"
build() { # name, make_tree arguments...
  local name=$1; shift
  if [ ! -e "$data/$name.done" ]; then
    rm -rf "${data:?}/$name"
    echo "building $name ..." >&2
    "$bin/bench/tokiro_bench_make_tree" "$1" "$data/$name" "${@:2}"
    touch "$data/$name.done"
  fi
}
build tree200k tree 200000 20000
build tree400k tree 400000 40000
build flat200k flat 200000

trees=("$data/tree200k" "$data/tree400k" "$data/flat200k" /usr)
[ -n "${BENCH_TREES:-}" ] && read -ra trees <<<"$BENCH_TREES"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Peak resident KiB of a command, the median of five runs (the parallel walk's peak varies
# with how the workers happen to interleave).
peak() {
  for _ in 1 2 3 4 5; do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; done | sort -n | sed -n 3p
}
# What tokiro costs before it holds any node: its own scan of an empty folder.
mkdir -p "$out/empty"
peak "$tokiro" --scan "$out/empty" >"$out/empty.mem"

for t in "${trees[@]}"; do
  name=$(basename "$t")
  echo "== $t: $("$walk" serial "$t")"
  python3 "$here/interleave.py" "${cold[@]}" --warmup 1 --runs "$runs" --json "$out/$name.json" \
    "tokiro=$tokiro --scan $t" \
    "serial=$walk serial $t" \
    "floor=$floor $t" \
    "floor64=env THREADS=64 $floor $t" \
    "du=du -sx $t" \
    "gdu=gdu -n -x $t" \
    "ncdu=ncdu -0 -o /dev/null -x $t" >/dev/null
  for cmd in "$tokiro --scan" "$walk serial" "$floor" "env THREADS=64 $floor" "du -sx" "gdu -n -x" "ncdu -0 -o /dev/null -x"; do
    peak $cmd "$t"
  done >"$out/$name.mem"
  taskset -c 0,1 python3 "$here/interleave.py" "${cold[@]}" --warmup 1 --runs "$runs" --json "$out/$name.2core.json" \
    "tokiro=$tokiro --scan $t" "serial=$walk serial $t" "floor=$floor $t" >/dev/null
  nodes=$("$walk" serial "$t" | sed -E 's/.* ([0-9]+) nodes.*/\1/')
  python3 - "$out/$name" "$nodes" <<'PY'
import json, os, statistics, sys
base, nodes = sys.argv[1], int(sys.argv[2])
empty = int(open(os.path.join(os.path.dirname(base), "empty.mem")).read())
def results(path):
    return {r["command"]: r for r in json.load(open(path))["results"]}
def medians(path):
    return {name: r["median"] for name, r in results(path).items()}
runs = results(base + ".json")
m = medians(base + ".json")
mem = dict(zip(["tokiro", "serial", "floor", "floor64", "du", "gdu", "ncdu"],
               (int(x) for x in open(base + ".mem").read().split())))
t = m["tokiro"]
print(f"{'command':8} {'median s':>9} {'spread s':>15} {'÷ tokiro':>9} {'peak KiB':>9}")
for name, r in runs.items():
    spread = f"{r['min']:.3f}–{r['max']:.3f}"
    print(f"{name:8} {r['median']:9.3f} {spread:>15} {r['median'] / t:9.2f} {mem[name]:9d}")
two = medians(base + ".2core.json")
print(f"2 cores: tokiro {two['tokiro']:.3f} s, serial {two['serial']:.3f} s, floor {two['floor']:.3f} s"
      f" (serial ÷ tokiro {two['serial'] / two['tokiro']:.2f})")
per = lambda kib: kib * 1024 / max(nodes, 1)
print(f"nodes {nodes}; tokiro --scan peak over its own empty-folder run ({empty} KiB): "
      f"{per(mem['tokiro'] - empty):.0f} B/node; serial walk over the same: {per(mem['serial'] - empty):.0f} B/node")
print(f"gdu ÷ tokiro {m['gdu'] / t:.2f} (bar 1.7); tokiro ÷ floor {t / m['floor']:.2f}, "
      f"÷ 64-thread floor {t / m['floor64']:.2f} (bar 1.15 cold); "
      f"serial ÷ du {m['serial'] / m['du']:.2f} (bar 1.25); tokiro memory ÷ gdu {mem['tokiro'] / mem['gdu']:.2f}")
PY
done
