#!/usr/bin/env python3
"""Cover benchmark (run by hand, never by the test command).

Makes a source PDF of PAGES pages (the Flate-picture kind by default, see
make_source.cc), then runs in turn, ROUNDS times, A B A B ...:
  qpdf    `qpdf --empty --pages SRC 1-PAGES -- OUT` with the allocator tunables
          of the design notes (trim and mmap threshold 256 MiB, top pad 64 MiB)
  cover   `quarvel call MakeCoverQuiet -` with a request of SETS sets read from
          standard input (set n takes pages 3n+1..3n+3, counted round the source)
with --baseline OTHER_QUARVEL, the same cover made by another build, and with
--tuned, the cover once more with qpdf's allocator tunables (the program
leaves the allocator alone: the tuning no longer paid once the cover was
written straight to its file, and cost 2.5x on sources of raw pictures). Each run is one whole process: wall time, CPU
time and peak memory (the process's maximum resident set) are taken from the
kernel. Prints medians per command and the median of the paired ratios
cover / qpdf, each pair taken back to back, so that the figure holds on a busy
machine.

--memory-sets N [N ...] makes one cover of each size and prints its peak memory
(the bound checked in the report: a constant plus one page, whatever the count),
both whole (with the program's code and libraries, which are most of an idle
process) and anonymous (heap and stacks, sampled every 5 ms).

--compare-with OTHER_QUARVEL makes the same cover with another build of the
program and compares the two files byte for byte, the document /ID aside (a
fresh one is made for every write).

Usage: bench/cover/run.py [--build DIR] [--work DIR] [--kind flate|raw]
                          [--pages 600] [--sets 200] [--rounds 5] [--tuned]
                          [--memory-sets 200 999] [--compare-with PATH]
                          [--baseline PATH]
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TUNABLES = ("glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=268435456:"
            "glibc.malloc.top_pad=67108864")


def program_and_work(build, work):
    """The quarvel program of a build (the run ends when there is none) and the
    work folder, made when missing, with the helpers built into it."""
    quarvel = os.path.join(os.path.abspath(build), "quarvel")
    if not os.access(quarvel, os.X_OK):
        sys.exit(f"no quarvel program in {build} (build it first)")
    os.makedirs(work, exist_ok=True)
    return quarvel, build_helpers(work)


def build_helpers(work):
    gen = os.path.join(work, "make_source")
    src = os.path.join(HERE, "make_source.cc")
    if not os.path.exists(gen) or os.path.getmtime(src) > os.path.getmtime(gen):
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "libqpdf"], check=True,
                               capture_output=True, text=True).stdout.split()
        subprocess.run(["g++", "-O2", "-std=c++20", "-DPOINTERHOLDER_TRANSITION=4", "-o", gen, src,
                        *flags, "-lz"], check=True)
    return gen


def make_source(gen, work, kind, pages):
    path = os.path.join(work, f"source-{kind}-{pages}.pdf")
    if not os.path.exists(path):
        print(f"making {path} ...", flush=True)
        tmp = path + ".part"
        subprocess.run([gen, tmp, str(pages), "400", kind], check=True)
        os.rename(tmp, path)
    return path


def request(src, pages, sets):
    items = []
    for n in range(sets):
        for k in range(3):
            items.append({"pageLabel": str((3 * n + k) % pages + 1), "filePath": src})
    return json.dumps([{"coverPages": items, "bleed": 3, "thickness": 10,
                        "thicknesses": [10] * sets, "useCropMark": True}])


def watch_anon(pid, peak):
    """Samples the process's anonymous resident memory (its heap and stacks,
    without the pages of the program and its libraries) every 5 ms."""
    path = f"/proc/{pid}/status"
    while True:
        try:
            with open(path) as f:
                for line in f:
                    if line.startswith("RssAnon:"):
                        peak[0] = max(peak[0], int(line.split()[1]) / 1024)
        except (FileNotFoundError, ProcessLookupError, ValueError):
            return
        time.sleep(0.005)


def run(argv, env=None, stdin_text=None, anon=None):
    """Runs one process; returns wall s, cpu s, peak MiB, output. With `anon`
    (a one-element list) its peak anonymous memory in MiB is sampled into it."""
    stdin = subprocess.PIPE if stdin_text is not None else subprocess.DEVNULL
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    watcher = None
    if anon is not None:
        watcher = threading.Thread(target=watch_anon, args=(proc.pid, anon), daemon=True)
        watcher.start()
    if stdin_text is not None:
        proc.stdin.write(stdin_text.encode())
        proc.stdin.close()
    out = proc.stdout.read()
    err = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    if watcher:
        watcher.join()  # it stops when the process is gone
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} failed ({proc.returncode}): {err.decode()[-2000:]}{out.decode()[-500:]}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, out


def run_in_turn(commands, rounds):
    """Runs each command once to warm up (the source in the page cache), then
    all of them in turn `rounds` times; gives each one's wall s, cpu s and
    peak MiB per round."""
    for fn in commands.values():
        fn()
    results = {name: [] for name in commands}
    for _ in range(rounds):
        for name, fn in commands.items():
            results[name].append(fn()[:3])
    return results


def make_cover(quarvel, src, pages, sets, env, anon=None):
    """A request that fits in one argument goes there (older builds read only
    that); a larger one is read from standard input."""
    req = request(src, pages, sets)
    if len(req.encode()) < 120 * 1024:
        return run([quarvel, "call", "MakeCoverQuiet", req], env=env, anon=anon)
    return run([quarvel, "call", "MakeCoverQuiet", "-"], env=env, stdin_text=req, anon=anon)


def cover_name(src, sets):
    stem = os.path.splitext(os.path.basename(src))[0]
    return os.path.join(os.path.dirname(src), f"{stem}_표지({sets}세트).pdf")


def same_but_id(path1, path2):
    """True when the files hold the same bytes apart from the /ID in the
    trailer at their end (compared a chunk at a time: covers are large)."""
    size = os.path.getsize(path1)
    if size != os.path.getsize(path2):
        return False
    tail = min(size, 8192)
    with open(path1, "rb") as f1, open(path2, "rb") as f2:
        left = size - tail
        while left > 0:
            n = min(left, 1 << 20)
            if f1.read(n) != f2.read(n):
                return False
            left -= n
        mask = lambda b: re.sub(rb"/ID \[<[0-9a-f]*><[0-9a-f]*>\]", b"/ID []", b)
        return mask(f1.read()) == mask(f2.read())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--work", default="/var/tmp/quarvel-bench")
    ap.add_argument("--kind", choices=["flate", "raw"], default="flate")
    ap.add_argument("--pages", type=int, default=600)
    ap.add_argument("--sets", type=int, default=200)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--tuned", action="store_true")
    ap.add_argument("--memory-sets", type=int, nargs="*", default=[])
    ap.add_argument("--compare-with")
    ap.add_argument("--baseline", help="another quarvel program, run in turn with the others")
    a = ap.parse_args()

    quarvel, gen = program_and_work(a.build, a.work)
    src = make_source(gen, a.work, a.kind, a.pages)
    print(f"source: {os.path.getsize(src) / 2**20:.0f} MiB, {a.pages} pages ({a.kind})")

    base_env = dict(os.environ, TMPDIR=a.work)
    qpdf_env = dict(base_env, GLIBC_TUNABLES=TUNABLES)
    qpdf_out = os.path.join(a.work, "qpdf-out.pdf")
    commands = {
        "qpdf": lambda: run(["qpdf", "--empty", "--pages", src, f"1-{a.pages}", "--", qpdf_out],
                            env=qpdf_env),
        "cover": lambda: make_cover(quarvel, src, a.pages, a.sets, base_env),
    }
    if a.baseline:
        commands["cover-baseline"] = lambda: make_cover(a.baseline, src, a.pages, a.sets, base_env)
    if a.tuned:
        commands["cover-tuned"] = lambda: make_cover(quarvel, src, a.pages, a.sets, qpdf_env)

    if a.rounds > 0:
        results = run_in_turn(commands, a.rounds)
        print(f"\n{a.sets} sets, medians of {a.rounds} rounds taken in turn:")
        print(f"{'':16} {'wall s':>8} {'cpu s':>8} {'peak MiB':>9}")
        for name, rows in results.items():
            med = [statistics.median(r[i] for r in rows) for i in range(3)]
            print(f"{name:16} {med[0]:8.2f} {med[1]:8.2f} {med[2]:9.0f}")
        for name in commands:
            if name == "qpdf":
                continue
            ratios = [c[0] / q[0] for c, q in zip(results[name], results["qpdf"])]
            cpu = [c[1] / q[1] for c, q in zip(results[name], results["qpdf"])]
            print(f"paired ratio {name} / qpdf: wall {statistics.median(ratios):.2f}x "
                  f"(runs {', '.join(f'{r:.2f}' for r in ratios)}), "
                  f"cpu {statistics.median(cpu):.2f}x")

    if a.memory_sets:
        # What the program holds before any work: its code and libraries.
        idle = [0.0]
        run([quarvel, "call", "CalcThickness", "-"], env=base_env, stdin_text="[200,94,true]",
            anon=idle)
        _, _, idle_peak, _ = run([quarvel, "--version"], env=base_env)
        print(f"\nidle program: peak {idle_peak:.0f} MiB ({idle[0]:.0f} MiB anonymous)")
    for sets in a.memory_sets:
        anon = [0.0]
        wall, cpu, peak, _ = make_cover(quarvel, src, a.pages, sets, base_env, anon=anon)
        print(f"memory: {sets} sets: peak {peak:.0f} MiB, {anon[0]:.0f} MiB anonymous "
              f"(wall {wall:.2f} s, cpu {cpu:.2f} s)")

    if a.compare_with:
        out = cover_name(src, a.sets)
        make_cover(quarvel, src, a.pages, a.sets, base_env)
        ours = os.path.join(a.work, "compare-new.pdf")
        shutil.move(out, ours)
        make_cover(a.compare_with, src, a.pages, a.sets, base_env)
        theirs = os.path.join(a.work, "compare-old.pdf")
        shutil.move(out, theirs)
        same = same_but_id(ours, theirs)
        print(f"same bytes as {a.compare_with} (document /ID aside): {'yes' if same else 'NO'}")
        if not same:
            sys.exit(1)


if __name__ == "__main__":
    main()
