#!/usr/bin/env python3
"""Preflight benchmark (run by hand, never by the test command).

Makes (or reuses) a source PDF of PAGES pages with bench/cover/make_source.cc
(the Flate-picture kind: a picture and a colour per page, as scanned artwork
arrives), then runs in turn, ROUNDS times, A B A B ...:
  pdfimages  `pdfimages -list -f 1 -l N SRC`: poppler walking the content of
             the same N = 3 x SETS pages and listing their pictures
  preflight  `quarvel call Preflight -` with the request the window builds
             for SETS sets (set n takes pages 3n+1..3n+3): every field the
             window fills, every item with its pageNo, pageLabel, widthMM,
             heightMM and rotate
Each run is one whole process: wall time, CPU time and peak memory (maximum
resident set) from the kernel. Prints medians per command and the median of
the paired ratios preflight / pdfimages, each pair taken back to back, so
that the figure holds on a busy machine. With --baseline OTHER_QUARVEL the
same preflight by another build joins each round (A B C A B C ...).

Usage: bench/preflight/run.py [--build DIR] [--work DIR] [--pages 3000]
                              [--sets 999] [--rounds 5] [--baseline PATH]
"""

import argparse
import importlib.util
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
COVER_BENCH = os.path.join(ROOT, "bench", "cover")


def cover_bench():
    """bench/cover/run.py, whose source generator this benchmark shares."""
    spec = importlib.util.spec_from_file_location("cover_run", os.path.join(COVER_BENCH, "run.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def item(src, page_no):
    """A page item as frontend/src/output/cover_request.ts itemFromPage makes it."""
    return {"pageNo": page_no, "pageLabel": f"{page_no:05d}", "widthMM": 216, "heightMM": 303,
            "rotate": 0, "filePath": src}


def request(src, sets):
    """The request buildCoverRequest sends with the output defaults and a 3 mm bleed."""
    pages = []
    for n in range(sets):
        pages += [item(src, 3 * n + 1), item(src, 3 * n + 2), item(src, 3 * n + 3)]
    return json.dumps([{
        "coverPages": pages, "paperWidth": 470, "paperHeight": 315, "topMargin": 3,
        "rightMargin": 5, "bleed": 3, "thickness": 10, "thicknesses": [10] * sets,
        "cropWidth": 210, "cropHeight": 297, "spineOffsetX": 0, "spineOffsetY": 0,
        "cropGap": 3, "usePaperSize": False, "useCropMark": True, "usePageCrop": False,
        "rotate1": 0, "rotate2": 0, "rotate3": 0, "cropMarkWidth": 0.5, "cropMarkLen": 3,
        "cropMarkGap": 3, "uploadMode": False, "uploadFilePerSet": False, "setCount": sets,
        "inkLimitPercent": 300,
    }])


def run(argv, stdin_text=None):
    """One process: wall s, cpu s, peak MiB, standard output."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE if stdin_text else subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if stdin_text:
        proc.stdin.write(stdin_text.encode())
        proc.stdin.close()
    out = proc.stdout.read()
    err = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed: {err.decode()[-2000:]}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--work", default="/tmp/quarvel-bench-preflight")
    ap.add_argument("--pages", type=int, default=3000)
    ap.add_argument("--sets", type=int, default=999)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--baseline", help="another quarvel to run the same preflight")
    args = ap.parse_args()
    if 3 * args.sets > args.pages:
        sys.exit("--sets needs 3 pages each")
    os.makedirs(args.work, exist_ok=True)
    cover = cover_bench()
    src = cover.make_source(cover.build_helpers(args.work), args.work, "flate", args.pages)
    req = request(src, args.sets)
    quarvel = os.path.join(args.build, "quarvel")
    commands = {
        "pdfimages": (["pdfimages", "-list", "-f", "1", "-l", str(3 * args.sets), src], None),
        "preflight": ([quarvel, "call", "Preflight", "-"], req),
    }
    if args.baseline:
        commands["baseline"] = ([args.baseline, "call", "Preflight", "-"], req)
    times = {k: [] for k in commands}
    cpus = {k: [] for k in commands}
    peaks = {k: [] for k in commands}
    findings = None
    for r in range(args.rounds):
        for name, (argv, stdin_text) in commands.items():
            wall, cpu, peak, out = run(argv, stdin_text)
            times[name].append(wall)
            cpus[name].append(cpu)
            peaks[name].append(peak)
            if name == "preflight":
                findings = len(json.loads(out))
        print(f"round {r + 1}: " + "  ".join(f"{k} {times[k][-1]:.2f}s" for k in commands), flush=True)
    print(f"\n{args.sets} sets from {args.pages} pages ({findings} findings), {args.rounds} rounds")
    for name in commands:
        print(f"  {name:10s} wall median {statistics.median(times[name]):7.2f} s   "
              f"cpu median {statistics.median(cpus[name]):7.2f} s   "
              f"peak median {statistics.median(peaks[name]):7.1f} MiB")
    for name in [k for k in commands if k != "pdfimages"]:
        ratios = [a / b for a, b in zip(times[name], times["pdfimages"])]
        print(f"  {name} / pdfimages: median of paired ratios {statistics.median(ratios):.2f}")


if __name__ == "__main__":
    main()
