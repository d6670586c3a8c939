#!/usr/bin/env bash
# Desktop smoke test: the real window under Xvfb. `quarvel --self-check` opens
# the window, waits for the interface's ready state, sends one call from the
# page to the backend and waits for the answer; this script checks the
# outcome and keeps a screenshot of the window in the build folder. A last
# run places a front cover with Korean text and waits for the spine typeset
# from the text the window reads off it (desktop-smoke/spine_page.js).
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
# what the first stored in the page's local storage. $1: the output line to
# wait for before the screenshot; $2: a page script to run after the check.
run_window() {
timeout --kill-after=10 120 xvfb-run -a -s "-screen 0 1400x1000x24" bash -c '
  HOME="$4" XDG_DATA_HOME="$4/data" XDG_CACHE_HOME="$4/cache" XDG_CONFIG_HOME="$4/config" TMPDIR="$4" \
    QUARVEL_SELF_CHECK_SCRIPT="$6" "$1" --self-check >"$2" 2>"$2.err" &
  pid=$!
  for _ in $(seq 1 600); do
    grep -q "$5" "$2" && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  sleep 2
  import -window root "$3" 2>/dev/null
  wait $pid
' smoke "$bin" "$out" "$shot" "$work" "${1:-^self-check:}" "${2:-}"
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

# A front cover with text (Debian's python3 with python3-cairo): its spine
# is typeset from what the window reads.
/usr/bin/python3 "$root/scripts/desktop-smoke/front_pdf.py" "$work/front.pdf" ||
  { echo "desktop smoke: the front cover could not be written (python3-cairo)" >&2; exit 1; }
sed "s|__PDF__|\"$work/front.pdf\"|" "$root/scripts/desktop-smoke/spine_page.js" >"$work/spine_page.js"
run_window "^self-check: script" "$work/spine_page.js"; status=$?
check_run $status 2
if ! grep -q '^self-check: script {"spine":"typeset"' "$out"; then
  echo "desktop smoke: FAILED: no spine typeset from the front's text" >&2
  tail -20 "$out.err" >&2
  exit 1
fi
# The typeset spine carries the title, one character under the other.
spine_text="$(for f in "$work"/quarvel-spine/auto-spine-*.pdf; do pdftotext "$f" - 2>/dev/null; done | tr -d ' \n')"
case "$spine_text" in
  *한국의책*큐빌출판사*) echo "desktop smoke: spine typeset from the front's text: $spine_text" ;;
  *) echo "desktop smoke: FAILED: the typeset spine reads \"$spine_text\"" >&2; exit 1 ;;
esac
# A stock added in the window's paper library is in every paper list, and
# stored in the configuration folder.
run_window "^self-check: script" "$root/scripts/desktop-smoke/paper_page.js"; status=$?
check_run $status 3
if ! grep -q '^self-check: script {"paper":"listed","lists":\["toolbar","advanced","bulk","bulk row","spine"\]}' "$out" ||
   ! grep -q '스모크 미색 80g' "$work/config/quarvel/papers.json"; then
  echo "desktop smoke: FAILED: the added stock is not in every paper list" >&2
  tail -20 "$out.err" >&2
  exit 1
fi
echo "desktop smoke: the added stock is in every paper list"
[ -s "$shot" ] && echo "desktop smoke: ok, screenshot $shot" || echo "desktop smoke: ok (no screenshot)"
exit 0
