#!/usr/bin/env bash
# Desktop smoke test: the real window under Xvfb. `quarvel --self-check` opens
# the window, waits for the interface's ready state, sends one call from the
# page to the backend and waits for the answer; this script checks the
# outcome and keeps a screenshot of the window in the build folder.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bin="$build/quarvel"
shot="$build/desktop-smoke.png"
[ -x "$bin" ] || { echo "desktop smoke: $bin is missing" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "desktop smoke: xvfb-run is missing" >&2; exit 1; }

# The version the page reports must be the program's own.
version="$("$bin" --version | awk '{print $NF}')"
[ -n "$version" ] || { echo "desktop smoke: $bin --version printed nothing" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$work/out"
rm -f "$shot"

# The window and the screenshot run inside one Xvfb display; the whole thing
# is bounded in time. Run twice with the same home: the second run must see
# what the first stored in the page's local storage.
run_window() {
timeout --kill-after=10 120 xvfb-run -a -s "-screen 0 1400x1000x24" bash -c '
  HOME="$4" XDG_DATA_HOME="$4/data" XDG_CACHE_HOME="$4/cache" XDG_CONFIG_HOME="$4/config" TMPDIR="$4" \
    "$1" --self-check >"$2" 2>"$2.err" &
  pid=$!
  for _ in $(seq 1 600); do
    grep -q "^self-check:" "$2" && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  sleep 2
  import -window root "$3" 2>/dev/null
  wait $pid
' smoke "$bin" "$out" "$shot" "$work"
}

check_run() {  # $1 = exit status, $2 = earlier runs expected
  cat "$out"
  if [ "$1" -ne 0 ] || ! grep -q "^self-check: ok .*\"state\":\"ready\".*\"version\":\"$version\".*\"earlierRuns\":$2}" "$out"; then
    echo "desktop smoke: FAILED (exit $1)" >&2
    tail -20 "$out.err" >&2
    exit 1
  fi
}

run_window; check_run $? 0
run_window; check_run $? 1
[ -s "$shot" ] && echo "desktop smoke: ok, screenshot $shot" || echo "desktop smoke: ok (no screenshot)"
exit 0
