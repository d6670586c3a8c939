#!/bin/bash
# Builds draw_times against the program's library in BUILD (default build/)
# and runs it: bench/pictures/run.sh PDF [PAGES] [WIDTH...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/build}
out=${TMPDIR:-/tmp}/quarvel-draw-times
g++ -O2 -std=c++20 -I"$root/src" -o "$out" "$here/draw_times.cc" "$build/libquarvel_core.a" \
  $(pkg-config --cflags --libs poppler-glib cairo libjpeg libqpdf libcrypto) -pthread
exec "$out" "$@"
