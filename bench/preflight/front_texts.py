#!/usr/bin/python3
"""Front texts of a 999-set job (run by hand, never by the test command):
times one `quarvel call ReadPageTexts` of --sets fronts, as the window asks
for them before a cover, from
  text      a source of --sets pages, each with a Korean title, subtitle,
            date and organization set in NanumGothic (made once with cairo)
  pictures  the picture-only source of bench/cover (its first --sets pages),
            whose fronts are answered without extracting text
in turn, --rounds times; medians of wall time and peak memory.

Usage: bench/preflight/front_texts.py [--build DIR] [--work DIR] [--sets 999]
                                      [--rounds 3]
"""

import argparse
import json
import os
import statistics

import cairo

import run  # bench/preflight/run.py: one process, timed

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def make_text_source(path, pages):
    if os.path.exists(path):
        return
    s = cairo.PDFSurface(path + ".part", 612, 859)
    cr = cairo.Context(s)
    cr.select_font_face("NanumGothic")
    for n in range(1, pages + 1):
        cr.set_source_rgb(0.9, 0.85, 0.7)
        cr.rectangle(0, 0, 612, 859)
        cr.fill()
        cr.set_source_rgb(0, 0, 0)
        for text, size, y in ((f"한국의 전통 건축 제{n}권", 34, 200), ("- 목조 건축의 구조와 의장 -", 18, 260),
                              ("2024. 3.", 14, 560), ("한국건축학회", 16, 780)):
            cr.set_font_size(size)
            cr.move_to(80, y)
            cr.show_text(text)
        cr.show_page()
    s.finish()
    os.rename(path + ".part", path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--work", default="/tmp/quarvel-bench-preflight")
    ap.add_argument("--sets", type=int, default=999)
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    text = os.path.join(args.work, f"fronts-text-{args.sets}.pdf")
    make_text_source(text, args.sets)
    cover = run.cover_bench()
    pictures = cover.make_source(cover.build_helpers(args.work), args.work, "flate", 3 * args.sets + 3)
    quarvel = os.path.join(args.build, "quarvel")
    sources = {"text": (text, 1), "pictures": (pictures, 3)}
    walls = {k: [] for k in sources}
    peaks = {k: [] for k in sources}
    for r in range(args.rounds):
        for name, (src, step) in sources.items():
            asks = [[src, 1 + step * k] for k in range(args.sets)]
            wall, _, peak, out = run.run([quarvel, "call", "ReadPageTexts", "-"], json.dumps([asks]))
            answers = json.loads(out)
            read = sum(1 for a in answers if a.get("runs"))
            walls[name].append(wall)
            peaks[name].append(peak)
            print(f"round {r + 1} {name}: {wall:.2f} s, {peak:.0f} MiB, {read}/{len(answers)} with text", flush=True)
    for name in sources:
        print(f"{name:9s} {args.sets} fronts: wall median {statistics.median(walls[name]):.2f} s, "
              f"peak median {statistics.median(peaks[name]):.0f} MiB")


if __name__ == "__main__":
    main()
