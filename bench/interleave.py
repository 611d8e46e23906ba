#!/usr/bin/env python3
"""Times commands interleaved, A B C A B C …, so that a change of load on a shared machine moves
every command alike and the ratios stay put. Optionally drops the page cache before each run
(cold mode, root only). Writes the median, the spread and each run's time as JSON.

  interleave.py [--runs N] [--warmup N] [--cold] [--json FILE] NAME=COMMAND ...
"""
import argparse
import json
import os
import shlex
import statistics
import subprocess
import sys
import time


def drop_caches():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def run_once(argv, cold):
    if cold:
        drop_caches()
    start = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"interleave: {shlex.join(argv)} exited with {done.returncode}")
    return elapsed


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runs", type=int, default=7)
    p.add_argument("--warmup", type=int, default=1)
    p.add_argument("--cold", action="store_true")
    p.add_argument("--json")
    p.add_argument("commands", nargs="+", metavar="NAME=COMMAND")
    a = p.parse_args()
    if a.cold and os.geteuid() != 0:
        sys.exit("interleave: cold runs drop the page cache, which needs root")
    commands = []
    for given in a.commands:
        name, _, command = given.partition("=")
        commands.append((name, shlex.split(command)))
    times = {name: [] for name, _ in commands}
    for _ in range(a.warmup):
        for _, argv in commands:
            run_once(argv, a.cold)
    for _ in range(a.runs):
        for name, argv in commands:
            times[name].append(run_once(argv, a.cold))
    results = []
    for name, argv in commands:
        t = sorted(times[name])
        results.append({"command": name, "median": statistics.median(t), "min": t[0], "max": t[-1],
                        "times": times[name]})
    first = results[0]["median"]
    for r in results:
        print(f"{r['command']:12} {r['median']:8.3f} s  [{r['min']:.3f} … {r['max']:.3f}]  "
              f"÷ {results[0]['command']} {r['median'] / first:5.2f}")
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"results": results}, f)


if __name__ == "__main__":
    main()
