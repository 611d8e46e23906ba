#!/usr/bin/env bash
# What leaving entries out costs a scan: tokiro --scan without patterns, with three plain names
# and with five patterns of every shape, beside ncdu -o with none and with the same five, taking
# turns (bench/interleave.py), warm cache. BEFORE=path/to/an/older/tokiro adds that binary's scan
# without patterns, to show that patterns cost nothing when there are none.
#   BENCH_DIR  where the tree is built and kept between runs (default /tmp/tokiro-bench)
#   RUNS       timed runs per command (default 11)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
data=${BENCH_DIR:-/tmp/tokiro-bench}
runs=${RUNS:-11}
command -v ncdu >/dev/null || { echo "ncdu is needed (scripts/deps test)" >&2; exit 1; }

cmake --preset release >/dev/null
cmake --build --preset release -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target tokiro tokiro_bench_make_tree >/dev/null
bin=$repo/build/release
tokiro=$bin/cli/tokiro
mkdir -p "$data"
if [ ! -e "$data/tree400k.done" ]; then
  rm -rf "${data:?}/tree400k"
  "$bin/bench/tokiro_bench_make_tree" tree "$data/tree400k" 400000 40000
  touch "$data/tree400k.done"
fi
tree=$data/tree400k

names="--exclude node_modules --exclude .git --exclude .cache"
five="--exclude *.nothing --exclude node_modules --exclude .cache --exclude */build/* --exclude /srv/x"
commands=("none=$tokiro --scan $tree -q"
          "names=$tokiro --scan $tree -q $names"
          "five=$tokiro --scan $tree -q $five"
          "ncdu=ncdu -0 -o /dev/null $tree"
          "ncdu-five=ncdu -0 -o /dev/null $tree $five")
[ -n "${BEFORE:-}" ] && commands+=("before=$BEFORE --scan $tree -q")
# No shell splits the words: the patterns reach each program as they stand.
python3 "$here/interleave.py" --runs "$runs" "${commands[@]}"
