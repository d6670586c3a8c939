#!/usr/bin/env python3
"""Covers from requests as the window sends them (run by hand, never by the
test command; see README.md beside this file).

For each source size (--sources, pages) a source of the "book" kind is made
(make_source.cc: text and a picture on every page), its pages are listed by
the program's own GetPageInfo, and for each set count (--sets) a request is
built as the window's request builder builds it (frontend/src/output/
cover_request.ts): every item with pageNo, pageLabel, widthMM, heightMM,
rotate and filePath, the fronts' texts the window read, every output field
at its value, a thickness per set; set n takes pages 3n+1..3n+3 counted
round the source, so every spine is a whole page, wider than its thickness.

Then, ROUNDS times in turn (A B A B ...):
  qpdf   `qpdf --empty --pages SRC <the request's pages> -- OUT` with the
         allocator tunables of run.py
  cover  `quarvel call MakeCoverQuiet -` with the request on standard input
  (with --baseline OTHER_QUARVEL also the same cover made by another build)
and prints per configuration the medians of wall time, CPU time and peak
memory (the process's maximum resident set, as /usr/bin/time -v reports it),
the median of the paired ratios cover / qpdf, and the time per set, which
stays flat when the cover grows linearly.

Usage: bench/cover/window.py [--build DIR] [--work DIR] [--sources 600 3000]
                             [--sets 1 100 999] [--rounds 5] [--baseline PATH]
                             [--barcodes] [--save-request FILE]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run as cover_bench  # noqa: E402  (the pieces shared with run.py)


def page_infos(quarvel, src):
    out = subprocess.run([quarvel, "call", "GetPageInfo", json.dumps([src])], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)


def item(page, rotate=0, text=None):
    """An item as cover_request.ts itemFromPage makes it."""
    it = {"pageNo": page["pageNo"], "pageLabel": page["label"] or f"{page['pageNo']:05d}",
          "widthMM": page["widthMM"] or 210, "heightMM": page["heightMM"] or 297,
          "rotate": rotate, "filePath": page["filePath"]}
    if text:
        it.update({"autoTitle": text[0], "autoSubtitle": text[1], "autoDate": "",
                   "autoOrganization": text[2]})
    return it


def isbn13(n):
    """A checked ISBN-13 of the 979-11 group, the n-th of its run."""
    digits = f"97911{n % 10**7:07d}"
    check = (10 - sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(digits)) % 10) % 10
    return digits + str(check)


def window_request(pages, sets, barcodes=False):
    """The request of `sets` sets over the listed `pages`, as the window sends
    it; with `barcodes` every set has an ISBN and an add-on (else the empty
    entries the window sends for sets without)."""
    items, thicknesses, used, codes = [], [], [], []
    for n in range(sets):
        front, spine, back = (pages[(3 * n + k) % len(pages)] for k in range(3))
        # What the window read from the front (make_source.cc writes it).
        no = front["pageNo"]
        text = (f"Collected Essays, Volume {no}", f"Notes on printing and binding, part {no % 7 + 1}",
                f"Quarvel Press {2000 + (no - 1) % 27}")
        items += [item(front, 0, text), item(spine, 0, text), item(back)]
        thicknesses.append(round(8 + (n % 9) * 1.7, 1))
        used += [front["pageNo"], spine["pageNo"], back["pageNo"]]
        codes.append({"isbn": isbn13(n + 1), "addon": "03810"} if barcodes else
                     {"isbn": "", "addon": ""})
    request = {
        "coverPages": items, "paperWidth": 470, "paperHeight": 315, "topMargin": 3,
        "rightMargin": 5, "bleed": 3, "thickness": thicknesses[0], "thicknesses": thicknesses,
        "barcodes": codes, "cropWidth": 210, "cropHeight": 297, "spineOffsetX": 0, "spineOffsetY": 0, "cropGap": 3,
        "usePaperSize": False, "useCropMark": True, "usePageCrop": False,
        "rotate1": 0, "rotate2": 0, "rotate3": 0, "cropMarkWidth": 0.5, "cropMarkLen": 3,
        "cropMarkGap": 3, "uploadMode": False, "uploadFilePerSet": False, "setCount": sets,
    }
    return json.dumps([request], ensure_ascii=False), used


def page_ranges(pages):
    """qpdf's page list for these pages in this order: runs of consecutive numbers."""
    runs, start, last = [], pages[0], pages[0]
    for p in pages[1:]:
        if p == last + 1:
            last = p
            continue
        runs.append(f"{start}-{last}" if last != start else str(start))
        start = last = p
    runs.append(f"{start}-{last}" if last != start else str(start))
    return ",".join(runs)


def cover(quarvel, request, env):
    """One cover made (and timed), then its file removed, whatever its name."""
    result = cover_bench.run([quarvel, "call", "MakeCoverQuiet", "-"], env=env, stdin_text=request)
    written = json.loads(result[3])
    if isinstance(written, str) and os.path.exists(written):
        os.remove(written)
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(cover_bench.ROOT, "build"))
    ap.add_argument("--work", default="/var/tmp/quarvel-bench")
    ap.add_argument("--sources", type=int, nargs="+", default=[600, 3000])
    ap.add_argument("--sets", type=int, nargs="+", default=[1, 100, 999])
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--baseline", help="another quarvel program, run in turn with the others")
    ap.add_argument("--save-request", help="write the last request built here")
    ap.add_argument("--barcodes", action="store_true", help="an ISBN barcode on every back")
    a = ap.parse_args()

    quarvel, gen = cover_bench.program_and_work(a.build, a.work)
    base_env = dict(os.environ, TMPDIR=a.work)
    qpdf_env = dict(base_env, GLIBC_TUNABLES=cover_bench.TUNABLES)
    qpdf_out = os.path.join(a.work, "qpdf-out.pdf")

    summary = []
    for source_pages in a.sources:
        src = cover_bench.make_source(gen, a.work, "book", source_pages)
        pages = page_infos(quarvel, src)
        print(f"\nsource: {os.path.getsize(src) / 2**20:.0f} MiB, {len(pages)} pages (book)")
        for sets in a.sets:
            request, used = window_request(pages, sets, a.barcodes)
            if a.save_request:
                with open(a.save_request, "w") as f:
                    f.write(request)
            qpdf_argv = ["qpdf", "--empty", "--pages", src, page_ranges(used), "--", qpdf_out]
            commands = {
                "qpdf": lambda: cover_bench.run(qpdf_argv, env=qpdf_env),
                "cover": lambda: cover(quarvel, request, base_env),
            }
            if a.baseline:
                commands["cover-baseline"] = lambda: cover(a.baseline, request, base_env)
            results = cover_bench.run_in_turn(commands, a.rounds)
            print(f"{sets} sets from {source_pages} pages, medians of {a.rounds} rounds in turn:")
            print(f"  {'':16} {'wall s':>8} {'cpu s':>8} {'peak MiB':>9} {'ms/set':>8}")
            for name, rows in results.items():
                med = [statistics.median(r[i] for r in rows) for i in range(3)]
                print(f"  {name:16} {med[0]:8.2f} {med[1]:8.2f} {med[2]:9.0f} "
                      f"{1000 * med[0] / sets:8.2f}")
            for name in commands:
                if name == "qpdf":
                    continue
                ratios = [c[0] / q[0] for c, q in zip(results[name], results["qpdf"])]
                print(f"  paired ratio {name} / qpdf: wall {statistics.median(ratios):.2f}x "
                      f"(runs {', '.join(f'{r:.2f}' for r in ratios)})")
                summary.append((source_pages, sets, name, statistics.median(ratios),
                                statistics.median(r[0] for r in results[name]),
                                max(r[2] for r in results[name])))
            if os.path.exists(qpdf_out):
                os.remove(qpdf_out)

    print("\nsummary: source pages, sets, command, paired wall ratio to qpdf, median wall s, "
          "highest peak MiB")
    for row in summary:
        print(f"  {row[0]:5d} {row[1]:4d} {row[2]:16} {row[3]:6.2f}x {row[4]:8.2f} {row[5]:6.0f}")


if __name__ == "__main__":
    main()
