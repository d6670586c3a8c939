#!/usr/bin/env bash
# Cover benchmark (run by hand): builds a large source PDF (600 pages, each
# with an uncompressed 400 x 400 RGB noise image, about 290 MB), makes a cover
# of 200 sets from it with `quarvel call MakeCoverQuiet`, and compares wall
# time and peak memory with `qpdf --empty --pages SRC 1-600 -- out.pdf`, which
# copies the same pages (by default qpdf also Flate-compresses the uncompressed
# images; with --stream-data=preserve it copies them as they are). The cover is also made with the allocator tuning
# switched off (mallopt preloaded as a no-op).
#
# Usage: bench/cover/run.sh [BUILD_DIR=build] [WORK_DIR=/var/tmp/quarvel-bench]
# Environment: PAGES (600), IMAGE (400 pixels), SETS (PAGES / 3), RUNS (1).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=${2:-/var/tmp/quarvel-bench}
pages=${PAGES:-600}
image=${IMAGE:-400}
sets=${SETS:-$((pages / 3))}
runs=${RUNS:-1}
quarvel=$build/quarvel

[[ -x $quarvel ]] || { echo "no quarvel program in $build (build it first)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }
mkdir -p "$work"
cd "$work"

gen=$work/make_source
if [[ ! -x $gen || $here/make_source.cc -nt $gen ]]; then
  g++ -O2 -std=c++20 -DPOINTERHOLDER_TRANSITION=4 -o "$gen" "$here/make_source.cc" \
    $(pkg-config --cflags --libs libqpdf)
fi
shim=$work/no_mallopt.so
if [[ ! -f $shim || $here/no_mallopt.c -nt $shim ]]; then
  gcc -O2 -shared -fPIC -o "$shim" "$here/no_mallopt.c"
fi

src=$work/source.pdf
if [[ ! -f $src ]]; then
  echo "making $src ($pages pages)..."
  "$gen" "$src" "$pages" "$image"
fi
echo "source: $(du -h "$src" | cut -f1), $pages pages"

# The request: set n is pages 3n+1 (front), 3n+2 (spine), 3n+3 (back).
request=$work/request.json
{
  printf '[{"coverPages":['
  for ((n = 0; n < sets; n++)); do
    ((n > 0)) && printf ','
    for k in 1 2 3; do
      ((k > 1)) && printf ','
      printf '{"pageLabel":"%d","filePath":"%s"}' $((3 * n + k)) "$src"
    done
  done
  printf '],"bleed":3,"thickness":10,"thicknesses":['
  for ((n = 0; n < sets; n++)); do ((n > 0)) && printf ','; printf '10'; done
  printf '],"useCropMark":true}]'
} >"$request"

# Runs a command under /usr/bin/time -v; prints wall seconds and peak RSS in MiB.
measure() {
  local label=$1
  shift
  local log=$work/time-$label.log
  sync
  /usr/bin/time -v "$@" >"$work/out-$label.txt" 2>"$log" || {
    echo "$label failed:"; tail -5 "$log"; return 1; }
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log")
  rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$log")
  printf '%-28s wall %10s   peak RSS %6s MiB\n' "$label" "$wall" "$rss"
}

out_name="$work/source_표지(${sets}세트).pdf"
for ((r = 1; r <= runs; r++)); do
  measure "qpdf-pages" qpdf --empty --pages "$src" "1-$pages" -- "$work/qpdf-out.pdf"
  # The cover keeps streams as they are; so does qpdf with --stream-data=preserve.
  measure "qpdf-pages-preserve" qpdf --empty --stream-data=preserve --pages "$src" "1-$pages" \
    -- "$work/qpdf-out-preserve.pdf"
  measure "quarvel-cover" env TMPDIR="$work" "$quarvel" call MakeCoverQuiet "$(cat "$request")"
  measure "quarvel-cover-no-mallopt" env TMPDIR="$work" LD_PRELOAD="$shim" \
    "$quarvel" call MakeCoverQuiet "$(cat "$request")"
done
echo "cover: $(du -h "$out_name" | cut -f1) ($(pdfinfo "$out_name" | awk '/^Pages:/ {print $2}') sheets)"
echo "qpdf:  $(du -h "$work/qpdf-out.pdf" | cut -f1)"
