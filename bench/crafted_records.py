#!/usr/bin/env python3
"""Writes record stores that are valid and within the reader's size limits but built to be as
heavy as such a file can be, one store folder per case:

  flat     a snapshot of one folder with as many small files as fit under the limit
  bushy    the same bytes spread as folders of 1,000 children, three levels deep
  names    a chain of folders 64 deep whose names are as long as the limit allows
  longroot the same chain under a root path of several megabytes
  index    an index of 100,000 entries of 20,000 places, the newest a small real snapshot
  empty    no records at all: the window's own memory and start, to measure the others against

Usage: crafted_records.py OUT_DIR [CASE ...]   (all cases by default)
Each case becomes OUT_DIR/CASE/ときろ/{index.json, <id>.json}; point XDG_DATA_HOME at
OUT_DIR/CASE to open it. Nothing here reads or writes anything outside OUT_DIR.
"""

import json
import os
import sys

LIMIT = 64_000_000
DATE = 1_700_000_000.0
STAMP = "20231114-221320"


def entry(ident, date, path, kind="folder"):
    return {"id": ident, "date": date, "kind": kind, "path": path,
            "total": 500_000_000_000, "free": 100_000_000_000}


def write_store(out, case, snapshot_parts, entries):
    folder = os.path.join(out, case, "ときろ")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    if snapshot_parts is not None:
        with open(os.path.join(folder, STAMP + ".json"), "w", encoding="utf-8") as f:
            for part in snapshot_parts:
                f.write(part)
    with open(os.path.join(folder, "index.json"), "w", encoding="utf-8") as f:
        json.dump(entries, f, separators=(",", ":"), ensure_ascii=False)
    size = os.path.getsize(os.path.join(folder, STAMP + ".json")) if snapshot_parts is not None else 0
    print(f"{case}: snapshot {size:,} bytes, index {len(entries):,} entries")


def leaf(name, size):
    return '{"n":"%s","d":false,"s":%d}' % (name, size)


def flat(budget):
    # Short names and sizes keep each node near 30 bytes.
    head = '{"version":1,"unreadable":0,"root":{"n":"/srv/flat","d":true,"s":%d,"k":['
    tail = "]}}"
    nodes, used, size = [], len(head % 10**15) + len(tail), 1_000_000
    i = 0
    while True:
        text = leaf(format(i, "x"), size)
        if used + len(text) + 1 > budget:
            break
        nodes.append(text)
        used += len(text) + 1
        i += 1
    return [head % (size * len(nodes)), ",".join(nodes), tail], len(nodes)


def bushy(budget):
    # 1,000 children per folder; files fill the third level until the budget is spent.
    fan, size = 1000, 1_000_000
    head = '{"version":1,"unreadable":0,"root":{"n":"/srv/bushy","d":true,"s":%d,"k":['
    parts, used, count, total = [], len(head % 10**15) + 3, 0, 0
    for a in range(fan):
        mids = []
        a_total = 0
        for b in range(fan):
            files = []
            for c in range(fan):
                text = leaf(format(c, "x"), size)
                if used + len(text) + 64 > budget:
                    break
                files.append(text)
                used += len(text) + 1
            if not files:
                break
            b_total = size * len(files)
            mid = '{"n":"%x","d":true,"s":%d,"c":6,"k":[%s]}' % (b, b_total, ",".join(files))
            used += len(mid) - sum(len(f) + 1 for f in files) + 1
            mids.append(mid)
            a_total += b_total
            count += len(files) + 1
        if not mids:
            break
        top = '{"n":"%x","d":true,"s":%d,"k":[%s]}' % (a, a_total, ",".join(mids))
        used += 40
        parts.append(top)
        total += a_total
        count += 1
    return [head % total, ",".join(parts), "]}}"], count


def chain(budget, depth=64, root_bytes=0):
    # Every level shares the budget; names are plain ASCII so that each byte counts.
    root = "/srv/" + "r" * root_bytes
    per = (budget - root_bytes - depth * 64 - 200) // depth
    opens, closes = [], []
    for level in range(1, depth + 1):
        name = (format(level, "02d") + "-") + "x" * (per - 3)
        # A category unlike the parent's makes every level an item of the category tab, each
        # shown with the path of the folder above it.
        opens.append('{"n":"%s","d":true,"s":%d,"c":%d,"k":[' % (name, 2_000_000, level % 11))
        closes.append("]}")
    # The deepest folder holds one file so that the chain ends in a node.
    inner = leaf("end", 1_000_000)
    head = '{"version":1,"unreadable":0,"root":{"n":"%s","d":true,"s":%d,"k":[' % (root, 2_000_000)
    return [head] + opens + [inner] + closes + ["]}}"], depth


def index_entries(count=100_000, places=20_000):
    # Newest first: the newest names the real snapshot, the rest point at files that do not
    # exist (a reader must not have to open them to list them).
    out = [entry(STAMP + ".json", DATE, "/srv/small")]
    for i in range(1, count):
        place = "/home/u/place-%05d" % (i % places)
        stamp = "2023%02d%02d-%02d%02d%02d.json" % (1 + i % 12, 1 + i % 28, i % 24, i % 60, (i // 60) % 60)
        out.append(entry(stamp, DATE - i, place))
    return out


def small_snapshot():
    return ['{"version":1,"unreadable":0,"root":{"n":"/srv/small","d":true,"s":3000000,'
            '"k":[{"n":"a","d":false,"s":3000000,"c":11}]}}']


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    out = sys.argv[1]
    cases = sys.argv[2:] or ["empty", "flat", "bushy", "names", "longroot", "index"]
    budget = LIMIT - 1_000_000  # "about 63 MB": within the limit with room to spare
    for case in cases:
        if case == "flat":
            parts, n = flat(budget)
            write_store(out, case, parts, [entry(STAMP + ".json", DATE, "/srv/flat")])
            print(f"  {n:,} files in one folder")
        elif case == "bushy":
            parts, n = bushy(budget)
            write_store(out, case, parts, [entry(STAMP + ".json", DATE, "/srv/bushy")])
            print(f"  {n:,} nodes")
        elif case == "names":
            parts, n = chain(54_000_000)
            write_store(out, case, parts, [entry(STAMP + ".json", DATE, "/srv/")])
            print(f"  {n} nested folders")
        elif case == "longroot":
            parts, n = chain(54_000_000, root_bytes=4_000_000)
            write_store(out, case, parts, [entry(STAMP + ".json", DATE, "/srv/")])
        elif case == "index":
            write_store(out, case, small_snapshot(), index_entries())
            size = os.path.getsize(os.path.join(out, case, "ときろ", "index.json"))
            print(f"  index {size:,} bytes")
        elif case == "empty":
            write_store(out, case, None, [])
        else:
            print("unknown case: " + case, file=sys.stderr)
            return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
