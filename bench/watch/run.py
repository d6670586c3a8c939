#!/usr/bin/env python3
"""The hot folder against the same covers made one by one (run by hand, never
by the test command; see README.md beside this file).

A "book" source of --source-pages pages (bench/cover's make_source) is listed
by the program's own GetPageInfo; --tickets requests of --sets sets each are
built as the window builds them (bench/cover/window.py: every item with its
pageNo, label, widthMM, heightMM, turn and file, the fronts' texts, every
output field, a thickness per set), ticket k starting 3 * sets * k pages on.

Then, ROUNDS times in turn (A B A B ...):
  watch     the tickets dropped as *.cover.json into a fresh IN (and left
            there for the settle time, which is not counted), then
            `quarvel watch IN --out OUT --once --workers N` timed to its end
  one-by-one  the same requests, one `quarvel call MakeCoverQuiet -` after
            the other
and prints the medians of wall time, the median of the paired ratios
watch / one-by-one and what the ideal 1 / N would be.

Usage: bench/watch/run.py [--build DIR] [--work DIR] [--tickets 100] [--sets 10]
                          [--source-pages 600] [--workers N] [--rounds 3]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "cover"))
import run as cover_bench  # noqa: E402
import window  # noqa: E402


def requests(pages, tickets, sets):
    out = []
    for k in range(tickets):
        shift = (3 * sets * k) % len(pages)
        text, _ = window.window_request(pages[shift:] + pages[:shift], sets)
        out.append(json.loads(text)[0])
    return out


def watch_round(quarvel, reqs, work, workers, env):
    """Makes the tickets with one watcher; the seconds from its start to its end."""
    hot = os.path.join(work, "hot")
    shutil.rmtree(hot, ignore_errors=True)
    inbox, out = os.path.join(hot, "in"), os.path.join(hot, "out")
    os.makedirs(inbox)
    os.makedirs(out)
    for k, r in enumerate(reqs):
        with open(os.path.join(inbox, f"job{k:03d}.cover.json"), "w") as f:
            json.dump(r, f, ensure_ascii=False)
    time.sleep(2.2)  # complete before the watcher looks: the settle time is not measured
    began = time.monotonic()
    result = subprocess.run([quarvel, "watch", inbox, "--out", out, "--once", "--workers", str(workers)],
                            env=env, capture_output=True, text=True)
    seconds = time.monotonic() - began
    done = [json.loads(line) for line in result.stdout.splitlines()]
    bad = [d for d in done if d.get("result") != "done"]
    if result.returncode != 0 or len(done) != len(reqs) or bad:
        sys.exit(f"watch failed ({result.returncode}): {bad[:1]} {result.stderr[-500:]}")
    shutil.rmtree(hot, ignore_errors=True)
    return seconds


def one_by_one_round(quarvel, reqs, env):
    began = time.monotonic()
    for r in reqs:
        window.cover(quarvel, json.dumps([r], ensure_ascii=False), env)
    return time.monotonic() - began


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(cover_bench.ROOT, "build"))
    ap.add_argument("--work", default="/var/tmp/quarvel-bench")
    ap.add_argument("--tickets", type=int, default=100)
    ap.add_argument("--sets", type=int, default=10)
    ap.add_argument("--source-pages", type=int, default=600)
    ap.add_argument("--workers", type=int, default=os.cpu_count())
    ap.add_argument("--rounds", type=int, default=3)
    a = ap.parse_args()

    quarvel, gen = cover_bench.program_and_work(a.build, a.work)
    env = dict(os.environ, TMPDIR=a.work)
    src = cover_bench.make_source(gen, a.work, "book", a.source_pages)
    reqs = requests(window.page_infos(quarvel, src), a.tickets, a.sets)

    rows = {"watch": [], "one-by-one": []}
    for n in range(a.rounds):
        rows["watch"].append(watch_round(quarvel, reqs, a.work, a.workers, env))
        rows["one-by-one"].append(one_by_one_round(quarvel, reqs, env))
        print(f"round {n + 1}: watch {rows['watch'][-1]:.2f} s, one by one {rows['one-by-one'][-1]:.2f} s",
              flush=True)
    ratios = [w / o for w, o in zip(rows["watch"], rows["one-by-one"])]
    print(f"\n{a.tickets} tickets of {a.sets} sets from {a.source_pages} pages, {a.workers} workers, "
          f"medians of {a.rounds} rounds in turn:")
    for name, values in rows.items():
        print(f"  {name:12} {statistics.median(values):8.2f} s  ({1000 * statistics.median(values) / a.tickets:.0f} ms/ticket)")
    print(f"  paired ratio watch / one-by-one: {statistics.median(ratios):.3f} "
          f"(runs {', '.join(f'{r:.3f}' for r in ratios)}); ideal 1/{a.workers} = {1 / a.workers:.3f}")


if __name__ == "__main__":
    main()
