#!/usr/bin/env bash
# Times tokiro --duplicates against rmlint, jdupes and fdupes on a generated tree of about 4 GB:
# 2,000 files of four lengths, unique ones, copies in pairs and threes, and near-copies that
# differ from their original in one byte late in the file (so every finder must read them whole).
# First checks that all four find the same groups, then times them taking turns (A B C D …),
# warm, and cold as well when root (the page cache dropped before every run). Prints medians,
# spread, ratios to tokiro and peak memory.
#   BENCH_DIR  where the tree is built and kept between runs (default /tmp/tokiro-bench)
#   RUNS       timed warm runs per command (default 5); COLD_RUNS cold ones (default 3)
#   COLD=0     leave out the cold runs even as root
#   BUILD      a build folder to use instead of building the release preset
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
data=${BENCH_DIR:-/tmp/tokiro-bench}
runs=${RUNS:-5}
cold_runs=${COLD_RUNS:-3}

need=()
for tool in rmlint:rmlint jdupes:jdupes fdupes:fdupes /usr/bin/time:time python3:python3; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get install -y --no-install-recommends "${need[@]}"
fi

if [ -n "${BUILD:-}" ]; then
  bin=$repo/$BUILD
else
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" >/dev/null
  bin=$repo/build/release
fi
tokiro=$bin/cli/tokiro

tree=$data/copies
if [ ! -e "$data/copies.done" ]; then
  rm -rf "$tree"
  mkdir -p "$data"
  echo "building $tree ..." >&2
  "$bin/bench/tokiro_bench_make_copies" "$tree" 500
  touch "$data/copies.done"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Each finder as it is timed, writing its groups (fdupes's form: blank line after each) to FILE.
ours="$tokiro --duplicates $tree -q"
rmlint_cmd="rmlint -T df --size 1000000 -o fdupes:$out/rmlint.txt $tree"
jdupes_cmd="jdupes -q -r -X size+=:1000000 $tree"
fdupes_cmd="fdupes -q -r -G 1000000 $tree"
$ours >"$out/tokiro.txt" 2>/dev/null
$rmlint_cmd >/dev/null 2>&1
$jdupes_cmd >"$out/jdupes.txt"
$fdupes_cmd >"$out/fdupes.txt"
python3 - "$out" <<'PY'
import os, sys
out = sys.argv[1]
def groups(name):
    text = open(os.path.join(out, name + ".txt"), "rb").read().decode("utf-8", "surrogateescape")
    gs = [tuple(sorted(l for l in block.split("\n") if l)) for block in text.split("\n\n")]
    return sorted(g for g in gs if len(g) >= 2)
ours = groups("tokiro")
print(f"tokiro: {len(ours)} groups, {sum(len(g) for g in ours)} files")
for peer in ("rmlint", "jdupes", "fdupes"):
    theirs = groups(peer)
    print(f"{peer}: same groups as tokiro: {'yes' if theirs == ours else 'NO'} ({len(theirs)} groups)")
    if theirs != ours:
        sys.exit(f"{peer} finds other groups")
PY

timed() { # label, interleave options...
  local label=$1; shift
  python3 "$here/interleave.py" "$@" --json "$out/$label.json" \
    "tokiro=$ours" "rmlint=$rmlint_cmd" "jdupes=$jdupes_cmd" "fdupes=$fdupes_cmd" >/dev/null
  python3 - "$out/$label.json" "$label" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
t = results["tokiro"]["median"]
fastest = min((r["median"], name) for name, r in results.items() if name != "tokiro")
print(f"== {sys.argv[2]}")
print(f"{'command':8} {'median s':>9} {'spread s':>15} {'÷ tokiro':>9}")
for name, r in results.items():
    spread = f"{r['min']:.3f}–{r['max']:.3f}"
    print(f"{name:8} {r['median']:9.3f} {spread:>15} {r['median'] / t:9.2f}")
print(f"fastest peer {fastest[1]}: {fastest[0] / t:.2f} × tokiro's time (bar 2)")
PY
}

timed warm --warmup 1 --runs "$runs"
if [ "$(id -u)" -eq 0 ] && [ "${COLD:-1}" = 1 ]; then
  timed cold --cold --warmup 0 --runs "$cold_runs"
fi

echo "== peak KiB (warm, one run each)"
for cmd in "$ours" "$rmlint_cmd" "$jdupes_cmd" "$fdupes_cmd"; do
  printf '%-7s %9s\n' "${cmd%% *}" "$(/usr/bin/time -f %M $cmd 2>&1 >/dev/null | tail -1)"
done | sed "s|^$tokiro|tokiro|"
