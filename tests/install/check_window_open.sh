#!/usr/bin/env bash
# Files on the command line and the hand-over to a running window, with the
# real window under Xvfb on a private session bus:
#   1. `quarvel --self-check a.pdf job.qrvx` (relative names) opens the window
#      with a.pdf in the file list and the settings document loaded (its bleed,
#      its two sets and the file its pages come from);
#   2. a second `quarvel --self-check "../docs/표지 b.pdf"`, started from another
#      folder while the window is open, hands that file (a Korean name with a
#      space, relative to its own folder) to that window and ends at once
#      without a window of its own;
#      a third start without files only brings the window forward;
#   3. the window closes in order on SIGTERM and its configuration file is in
#      the user's configuration folder.
# The self-check reports the page's state ("self-check: state {...}") each
# time it changes. Usage: check_window_open.sh BUILD_DIR
set -uo pipefail
build="$1"
for tool in xvfb-run dbus-run-session qpdf; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done
work="$(mktemp -d)"
# The web view's helper process may still be writing its cache for a moment
# after the window has gone.
trap 'for _ in $(seq 1 50); do rm -rf "$work" 2>/dev/null && break; sleep 0.1; done' EXIT
# A copy of the program (and of the window program it hands the window to)
# without a portable configuration file beside it.
cp "$build/quarvel" "$build/quarvel-window" "$work/"
mkdir -p "$work/docs" "$work/elsewhere"

# One-page PDFs, made whole by qpdf from a minimal body.
for name in a "표지 b" c; do
  printf '%%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R/Size 4>>\n%%%%EOF\n' >"$work/raw.pdf"
  qpdf "$work/raw.pdf" "$work/docs/$name.pdf" 2>/dev/null
  [ -s "$work/docs/$name.pdf" ] || { echo "FAIL: could not make $name.pdf" >&2; exit 1; }
done
page_c="{\"pageNo\":1,\"filePath\":\"$work/docs/c.pdf\",\"widthMM\":210,\"heightMM\":297,\"rotate\":0,\"label\":\"1\"}"
cat >"$work/docs/job.qrvx" <<JSON
{
  "kind": "quarvel-settings",
  "version": 1,
  "savedAt": "2026-12-15T00:00:00.000Z",
  "ui": {"bleed": 4},
  "sets": [{"front": $page_c, "spine": null, "back": null}, {"front": $page_c, "spine": null, "back": null}]
}
JSON

run_under_xvfb() {
timeout --kill-after=10 240 dbus-run-session -- xvfb-run -a -s "-screen 0 1400x1000x24" bash -c '
  work="$1"
  export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  export TMPDIR="$work" QUARVEL_SELF_CHECK_SECONDS=120 NO_AT_BRIDGE=1
  mkdir -p "$work/tmp"
  cd "$work/docs"
  # waits until the last state line matches $1; 60 s at most
  wait_state() {
    for _ in $(seq 1 600); do
      grep "^self-check: state " "$work/out1" | tail -1 | grep -qE "$1" && return 0
      kill -0 $pid 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }
  "$work/quarvel" --self-check a.pdf job.qrvx >"$work/out1" 2>"$work/err1" &
  pid=$!
  if ! wait_state "\"files\":\\[\"c.pdf\",\"a.pdf\"\\],\"sets\":2,\"bleed\":\"4\""; then
    echo "FAIL: the first window did not list a.pdf and load job.qrvx" >&2
  fi
  cd "$work/elsewhere"
  timeout 30 "$work/quarvel" --self-check "../docs/표지 b.pdf" >"$work/out2" 2>"$work/err2"
  echo "second start: exit $?" >"$work/second"
  if ! wait_state "\"files\":\\[\"c.pdf\",\"a.pdf\",\"표지 b.pdf\"\\],\"sets\":2"; then
    echo "FAIL: 표지 b.pdf did not reach the open window" >&2
  fi
  timeout 30 "$work/quarvel" --self-check >"$work/out3" 2>"$work/err3"
  echo "third start: exit $?" >>"$work/second"
  kill -TERM $pid
  wait $pid
  echo "first window: exit $?" >>"$work/second"
' hand-over "$work" 2>"$work/script-err"
}
# xvfb-run -a can lose the race for a display number to another run starting
# at the same moment; then the program never started: try again.
for attempt in 1 2 3; do
  rm -f "$work/out1"
  run_under_xvfb
  status=$?
  [ -e "$work/out1" ] && break
  echo "Xvfb did not start (attempt $attempt)" >&2
done

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[ "$status" -eq 0 ] || fail "the run under Xvfb ended with $status"
grep FAIL "$work/script-err" >&2 && failures=$((failures + 1))
grep -q "^self-check: ok " "$work/out1" || fail "the first window's self-check: $(cat "$work/out1")"
for n in second third; do
  grep -qx "$n start: exit 0" "$work/second" || fail "$n start: $(cat "$work/second")"
done
for n in 2 3; do
  grep -q "^self-check:" "$work/out$n" && fail "start $n opened a window of its own: $(cat "$work/out$n")"
  grep -q "이미 열려 있어" "$work/err$n" || fail "start $n did not say it handed over: $(cat "$work/err$n")"
done
# The third start added nothing: the last state still has the three files.
grep "^self-check: state " "$work/out1" | tail -1 | grep -q '"files":\["c.pdf","a.pdf","표지 b.pdf"\]' ||
  fail "the file list changed after the third start: $(tail -1 "$work/out1")"
grep -qx "first window: exit 0" "$work/second" || fail "the first window did not close in order: $(cat "$work/second")"
[ -f "$work/config/quarvel/quarvel.cfg" ] || fail "no configuration file in the user's configuration folder"
[ -e "$work/quarvel.cfg" ] && fail "a configuration file was written beside the executable"

if [ "$failures" -ne 0 ]; then
  echo "--- first window's output" >&2; cat "$work/out1" >&2
  echo "--- its errors" >&2; tail -20 "$work/err1" >&2
  exit 1
fi
echo "window open and hand-over: ok"
grep "^self-check: state " "$work/out1"
