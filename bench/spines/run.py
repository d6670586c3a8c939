#!/usr/bin/env python3
"""Typeset-spine benchmark (run by hand, never by the test command).

Two ways spines are typeset, each run in turn with two builds, A B A B ...,
ROUNDS times:
  host    `quarvel --browser` gets SPINES calls of GenerateSpineFromText, as the
          page's spine jobs send them (every field the page fills: title,
          subtitle, date, organization, width from the set's thickness, the
          front's height, the bleed, margin 20), from CONCURRENCY connections
          at once. Measured: wall time of all calls, the host's peak memory
          (VmHWM) and its memory once every call is answered (VmRSS).
  cover   `quarvel call MakeCoverQuiet -` with SPINES sets whose spine slot is
          empty and whose fronts carry the texts, so that the cover's own
          stage typesets every spine. Measured: wall time and peak memory of
          the process (from the kernel).
Prints each run, then medians per build and the median of the paired ratios
NEW / OLD (each pair taken back to back, so that the figure holds on a busy
machine).

--compare typesets the same spines with both builds on their hosts and compares
the files byte for byte, the creation date aside (text and pictures where the
bytes differ).

Usage: bench/spines/run.py --old OLD_QUARVEL [--new build/quarvel]
                           [--spines 999] [--rounds 5] [--concurrency 64]
                           [--only host|cover] [--compare]
"""

import argparse
import http.client
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

TITLES = ["한국 현대 문학의 흐름", "데이터 과학 입문\n개정판", "Quarvel 사용 설명서", "봄·여름·가을·겨울",
          "알고리즘 (제3판)", "우리 동네 이야기"]
ORGS = ["한빛출판사\n문학연구소", "서울대학교 출판문화원", "", "ACME Press"]


def spine_request(n):
    """The n-th spine as the page's spine jobs ask for it."""
    thickness = round(4 + (n % 37) * 0.7, 1)
    return {"title": TITLES[n % len(TITLES)] + f" {n + 1}",
            "subtitle": "부제 " + str(n % 11) if n % 3 else "",
            "date": f"{1990 + n % 35}년 {1 + n % 12}월",
            "organization": ORGS[n % len(ORGS)],
            "widthMM": thickness, "heightMM": 297 if n % 5 else 257, "bleedMM": 3, "marginMM": 20}


def make_pages(work):
    """A front/back source of two A4 pages, drawn with cairo (the cover is
    written beside it)."""
    path = os.path.join(work, "faces.pdf")
    if os.path.exists(path):
        return path
    script = ("import cairo,sys\n"
              "s=cairo.PDFSurface(sys.argv[1],595.28,841.89)\n"
              "c=cairo.Context(s)\n"
              "for i in range(2):\n"
              "  c.set_source_rgb(0.2+0.3*i,0.4,0.6); c.paint(); c.show_page()\n"
              "s.finish()\n")
    subprocess.run(["/usr/bin/python3", "-c", script, path], check=True)
    return path


def cover_request(faces, spines):
    """The request the window sends for SPINES sets whose spines it did not
    typeset (every field it fills; the spine slot empty, carrying the front's
    texts), so that the cover's own stage typesets every spine."""
    items, thicknesses = [], []
    for n in range(spines):
        s = spine_request(n)
        texts = {"autoTitle": s["title"], "autoSubtitle": s["subtitle"], "autoDate": s["date"],
                 "autoOrganization": s["organization"]}
        items += [dict(pageNo=1, pageLabel="00001", widthMM=210, heightMM=297, rotate=0,
                       filePath=faces, **texts),
                  dict(pageNo=0, pageLabel="blank", widthMM=210, heightMM=297, rotate=0,
                       filePath="None", **texts),
                  dict(pageNo=2, pageLabel="00002", widthMM=210, heightMM=297, rotate=0,
                       filePath=faces)]
        thicknesses.append(s["widthMM"])
    return [{"coverPages": items, "paperWidth": 470, "paperHeight": 315, "topMargin": 3,
             "rightMargin": 5, "bleed": 3, "thickness": thicknesses[0], "thicknesses": thicknesses,
             "cropWidth": 210, "cropHeight": 297, "spineOffsetX": 0, "spineOffsetY": 0,
             "cropGap": 3, "usePaperSize": False, "useCropMark": True, "usePageCrop": False,
             "rotate1": 0, "rotate2": 0, "rotate3": 0, "cropMarkWidth": 0.5, "cropMarkLen": 3,
             "cropMarkGap": 3, "uploadMode": False, "uploadFilePerSet": False,
             "setCount": spines}]


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def run_host(binary, spines, concurrency, keep=None):
    """SPINES calls on one browser host; with `keep` (a dict) the spine files
    stay in a folder of their own and keep[n] names the n-th spine's file."""
    with tempfile.TemporaryDirectory() as scratch:
        tmp = tempfile.mkdtemp(prefix="spines-") if keep is not None else scratch
        env = dict(os.environ, TMPDIR=tmp, XDG_CACHE_HOME=tmp, XDG_STATE_HOME=tmp,
                   XDG_CONFIG_HOME=tmp, QUARVEL_COMBINER_PORT="0")
        host = subprocess.Popen([binary, "--browser", "--no-open", "--port", "0"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        try:
            m = re.search(r"127\.0\.0\.1:(\d+)/\?token=(\w+)", host.stdout.readline())
            port, token = int(m.group(1)), m.group(2)
            todo = iter(range(spines))
            lock = threading.Lock()
            failures = []

            def worker():
                while True:
                    with lock:
                        n = next(todo, None)
                    if n is None:
                        return
                    c = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
                    c.request("POST", "/rpc/GenerateSpineFromText", body=json.dumps([spine_request(n)]),
                              headers={"X-Quarvel-Token": token, "Connection": "close",
                                       "Content-Type": "application/json"})
                    r = c.getresponse()
                    body = r.read()
                    c.close()
                    if r.status != 200 or b"filePath" not in body:
                        with lock:
                            failures.append((n, r.status, body[:200]))
                    elif keep is not None:
                        keep[n] = json.loads(body)["result"]["filePath"]

            start = time.monotonic()
            threads = [threading.Thread(target=worker) for _ in range(concurrency)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            wall = time.monotonic() - start
            if failures:
                sys.exit(f"{binary}: {len(failures)} calls failed, first {failures[0]}")
            peak, rss = status_kb(host.pid, "VmHWM"), status_kb(host.pid, "VmRSS")
            return {"wall": wall, "peakMB": peak / 1024, "afterMB": rss / 1024}
        finally:
            host.terminate()
            host.wait(timeout=60)


def run_cover(binary, faces, spines):
    """One cover call; its wall time and peak memory (from wait4)."""
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, TMPDIR=tmp, XDG_CACHE_HOME=tmp, XDG_STATE_HOME=tmp,
                   XDG_CONFIG_HOME=tmp, QUARVEL_COMBINER_PORT="0")
        req = cover_request(faces, spines)
        data = os.path.join(tmp, "request.json")
        with open(data, "w") as f:
            json.dump(req, f)
        start = time.monotonic()
        with open(data) as stdin:
            pid = os.spawnvpe(os.P_NOWAIT, "sh", ["sh", "-c", f'exec "$0" call MakeCoverQuiet - '
                                                   f'<"{data}" >"{tmp}/out" 2>"{tmp}/err"', binary], env)
        _, status, usage = os.wait4(pid, 0)
        wall = time.monotonic() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{binary}: MakeCoverQuiet failed: {open(tmp + '/err').read()[:400]}")
        crash = os.path.join(tmp, "quarvel", "quarvel_crash.log")
        if os.path.exists(crash):
            sys.exit(f"{binary}: spines failed: {open(crash).read()[:400]}")
        return {"wall": wall, "peakMB": usage.ru_maxrss / 1024}


def without_date(path):
    with open(path, "rb") as f:
        return re.sub(rb"/CreationDate \([^)]*\)", b"", f.read())


def compare(old, new, spines, concurrency):
    """The same spines from both builds: byte for byte (the creation date
    aside), else their text (pdftotext) and pictures (pdftoppm)."""
    files = {"old": {}, "new": {}}
    for name, binary in (("old", old), ("new", new)):
        run_host(binary, spines, concurrency, keep=files[name])
    same = 0
    for n in range(spines):
        a, b = files["old"][n], files["new"][n]
        if without_date(a) == without_date(b):
            same += 1
            continue
        text = [subprocess.run(["pdftotext", p, "-"], capture_output=True).stdout for p in (a, b)]
        pics = [subprocess.run(["pdftoppm", "-r", "72", "-png", p], capture_output=True).stdout
                for p in (a, b)]
        print(f"spine {n + 1}: bytes differ; text {'same' if text[0] == text[1] else 'DIFFERS'}, "
              f"picture {'same' if pics[0] == pics[1] else 'DIFFERS'}")
    print(f"== {same} of {spines} spines byte for byte the same (creation date aside)")
    for d in files.values():
        for p in d.values():
            shutil.rmtree(os.path.dirname(os.path.dirname(p)), ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--old", required=True)
    ap.add_argument("--new", default=os.path.join(ROOT, "build", "quarvel"))
    ap.add_argument("--spines", type=int, default=999)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--concurrency", type=int, default=64)
    ap.add_argument("--only", choices=["host", "cover"])
    ap.add_argument("--compare", action="store_true",
                    help="compare the spine files of both builds instead of timing them")
    args = ap.parse_args()
    if args.compare:
        compare(os.path.abspath(args.old), os.path.abspath(args.new), args.spines, args.concurrency)
        return
    work = tempfile.mkdtemp(prefix="spines-bench-")
    try:
        faces = make_pages(work)
        builds = {"old": os.path.abspath(args.old), "new": os.path.abspath(args.new)}
        kinds = [args.only] if args.only else ["host", "cover"]
        for kind in kinds:
            runs = {"old": [], "new": []}
            for r in range(args.rounds):
                # A B A B, the first of each pair alternating.
                order = ["old", "new"] if r % 2 == 0 else ["new", "old"]
                for name in order:
                    if kind == "host":
                        m = run_host(builds[name], args.spines, args.concurrency)
                    else:
                        m = run_cover(builds[name], faces, args.spines)
                    runs[name].append(m)
                    print(f"{kind} round {r + 1} {name}: " +
                          ", ".join(f"{k} {v:.2f}" for k, v in m.items()), flush=True)
            print(f"== {kind}, {args.spines} spines, {args.rounds} rounds")
            for key in runs["old"][0]:
                old = [m[key] for m in runs["old"]]
                new = [m[key] for m in runs["new"]]
                ratios = [n / o for n, o in zip(new, old) if o > 0]
                print(f"  {key:8s} old median {statistics.median(old):9.2f}   "
                      f"new median {statistics.median(new):9.2f}   "
                      f"paired ratio new/old {statistics.median(ratios):.3f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
