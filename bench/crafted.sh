#!/usr/bin/env bash
# Opens the window on each crafted record store (bench/crafted_records.py) under a private X
# server and prints, per case, when it first painted, when its picture last changed, the worst
# wait for an answer from its event loop, and its peak memory beside the record's size.
#
#   bench/crafted.sh [BUILD_DIR] [SECONDS] [CASE ...]
#
# BUILD_DIR defaults to build/release, SECONDS (how long each window is watched) to 20; PROBE
# names another build's tokiro_window_probe (to watch an older tokiro that has none).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
seconds=${2:-20}
shift $(($# < 2 ? $# : 2))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(empty flat bushy names longroot index)

tokiro=$build/cli/tokiro
probe=${PROBE:-$build/bench/tokiro_window_probe}
for f in "$tokiro" "$probe"; do
    [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }

work=$(mktemp -d /tmp/tokiro-crafted.XXXXXX)
xvfb=""
app=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

python3 "$here/crafted_records.py" "$work/stores" "${cases[@]}" >/dev/null

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1

for c in "${cases[@]}"; do
    folder=$work/stores/$c/ときろ
    biggest=$(find "$folder" -type f -printf "%s\n" | sort -n | tail -1)
    # A fresh copy per run, and a private home: nothing the window does reaches real records.
    data=$work/run-$c
    rm -rf "$data"
    mkdir -p "$data/home"
    cp -r "$work/stores/$c" "$data/xdg"
    DISPLAY=$display HOME=$data/home XDG_DATA_HOME=$data/xdg XDG_CONFIG_HOME=$data/home/.config \
        QT_QPA_PLATFORM=xcb "$tokiro" >/dev/null 2>&1 &
    app=$!
    line=$(DISPLAY=$display "$probe" "$app" "$seconds" "$work/last-$c")
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
    peak=$(sed -n 's/.*peak RSS \([0-9]*\) kB.*/\1/p' <<<"$line")
    ratio=$(awk -v p="${peak:-0}" -v b="$biggest" 'BEGIN { printf "%.1f", p * 1024 / b }')
    printf '%-9s file %6.1f MB  %s  (%s × the file)\n' "$c" "$(awk -v b="$biggest" 'BEGIN{print b/1e6}')" \
        "$line" "$ratio"
    if [ -n "${KEEP_PICTURES:-}" ] && [ -f "$work/last-$c.ppm" ]; then
        cp "$work/last-$c.ppm" "$KEEP_PICTURES-$c.ppm"
    fi
done
