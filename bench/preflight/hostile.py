#!/usr/bin/python3
"""Preflight against hostile and heavy pages (run by hand, never by the test
command): prints wall time and peak memory of `quarvel call Preflight` for
  bomb    a page whose content unpacks to --bomb-gb GiB (a few MB on disk)
  vector  a page of --vector-mb MiB of strokes (a large vector drawing)
each made once into --work, then run
--rounds times in turn (bomb vector bomb vector ...); medians.

Usage: bench/preflight/hostile.py [--build DIR] [--work DIR] [--bomb-gb 4]
                                  [--vector-mb 200] [--rounds 3]
"""

import argparse
import json
import os
import statistics
import zlib

import run  # bench/preflight/run.py: one process, timed

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def deflated(total, unit):
    """`total` bytes of `unit` repeated, compressed a MiB at a time."""
    comp = zlib.compressobj(1)
    chunk = unit * ((1 << 20) // len(unit))
    out = []
    left = total
    while left > 0:
        piece = chunk[:left]
        out.append(comp.compress(piece))
        left -= len(piece)
    out.append(comp.flush())
    return b"".join(out)


def make(path, data):
    """Three A4 pages, the first with `data` (deflated) as its content,
    written out by hand: a classic cross-reference table."""
    fill = b"0.2 0.4 0.7 rg 20 20 400 600 re f\n"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
    ]
    for content in (6, 7, 7):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << >> /Contents %d 0 R >>"
                       % content)
    objects.append(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream")
    objects.append(b"<< /Length %d >>\nstream\n" % len(fill) + fill + b"\nendstream")
    with open(path + ".part", "wb") as f:
        f.write(b"%PDF-1.7\n")
        offsets = []
        for i, body in enumerate(objects, 1):
            offsets.append(f.tell())
            f.write(b"%d 0 obj\n" % i + body + b"\nendobj\n")
        xref = f.tell()
        f.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
        for off in offsets:
            f.write(b"%010d 00000 n \n" % off)
        f.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref))
    os.rename(path + ".part", path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--work", default="/tmp/quarvel-bench-preflight")
    ap.add_argument("--bomb-gb", type=float, default=4)
    ap.add_argument("--vector-mb", type=float, default=200)
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    quarvel = os.path.join(args.build, "quarvel")
    files = {
        "bomb": (os.path.join(args.work, f"bomb-{args.bomb_gb:g}g.pdf"), int(args.bomb_gb * (1 << 30)),
                 b"0 0 m 9 9 l S\n"),
        "vector": (os.path.join(args.work, f"vector-{args.vector_mb:g}m.pdf"), int(args.vector_mb * (1 << 20)),
                   b"10.5 20.25 m 30 40.75 l 50 60 l 70.5 80 l S\n"),
    }
    for name, (path, total, unit) in files.items():
        if not os.path.exists(path):
            print(f"making {path} ...", flush=True)
            make(path, deflated(total, unit))
    walls = {k: [] for k in files}
    peaks = {k: [] for k in files}
    for r in range(args.rounds):
        for name, (path, _, _) in files.items():
            wall, _, peak, out = run.run([quarvel, "call", "Preflight", "-"], run_request(path))
            walls[name].append(wall)
            peaks[name].append(peak)
            kinds = sorted({f["kind"] for f in json.loads(out)})
            print(f"round {r + 1} {name}: {wall:.2f} s, {peak:.0f} MiB, findings {kinds}", flush=True)
    for name, (path, _, _) in files.items():
        print(f"{name:7s} {os.path.getsize(path) / (1 << 20):8.1f} MiB on disk: wall median "
              f"{statistics.median(walls[name]):.2f} s, peak median {statistics.median(peaks[name]):.0f} MiB")


def run_request(src):
    items = [{"pageNo": n, "pageLabel": f"{n:05d}", "widthMM": 210, "heightMM": 297, "rotate": 0,
              "filePath": src} for n in (1, 2, 3)]
    return json.dumps([{"coverPages": items, "bleed": 3, "thickness": 10, "thicknesses": [10],
                        "useCropMark": True, "setCount": 1}])


if __name__ == "__main__":
    main()
