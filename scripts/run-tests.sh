#!/usr/bin/env bash
# Runs every test suite: C++ (CTest), the reliability cases, the frontend's unit tests (Vitest), the
# browser tests (Playwright against the browser host) and the desktop smoke
# test of the real window; ends with one line counting the suites.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
cd "$root"
passed=0
failed=0
failedNames=()

suite() {
  local name="$1"
  shift
  echo "==== $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failedNames+=("$name")
  fi
}

# A suite whose script is missing fails: a checkout that lost a suite must not
# pass by running fewer tests.
need() {
  [ -f "$1" ] && return 0
  echo "missing test script: $1" >&2
  failed=$((failed + 1))
  failedNames+=("$2 (missing $1)")
  return 1
}

suite "C++ tests (CTest)" ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -E '^Reliability'
# Hostile inputs and faults (replaced sources, flate bombs, long names, kills,
# slow clients): their own suite, each case with loose time and memory bounds.
suite "reliability suite (CTest)" ctest --test-dir "$build" --output-on-failure -j"$(nproc)" \
  -R '^Reliability' --no-tests=error
if need frontend/package.json "frontend unit tests"; then
  # The tests and browser tests are type-checked too, not only the sources.
  suite "frontend type check (tsc)" bash -c 'cd frontend && npm run --silent typecheck'
  suite "frontend unit tests (Vitest)" bash -c 'cd frontend && npm run --silent test'
fi
need frontend/scripts/e2e.sh "browser tests" &&
  suite "browser tests (Playwright)" bash frontend/scripts/e2e.sh "$root/$build"
# timeout ends its whole process group: the hosts end with it.
need tests/abuse/browser_host_abuse.mjs "browser host load and abuse test" &&
  suite "browser host load and abuse test" \
    timeout --kill-after=10 600 node tests/abuse/browser_host_abuse.mjs "$root/$build"
need scripts/desktop-smoke.sh "desktop window smoke test" &&
  suite "desktop window smoke test" bash scripts/desktop-smoke.sh "$root/$build"

[ "$failed" -eq 0 ] || echo "failed suites: ${failedNames[*]}"
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
