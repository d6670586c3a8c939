#!/usr/bin/env bash
# Runs every test suite: C++ (CTest), the frontend's unit tests (Vitest), the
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

suite "C++ tests (CTest)" ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
if [ -f frontend/package.json ]; then
  suite "frontend unit tests (Vitest)" bash -c 'cd frontend && npm run --silent test'
  if [ -f frontend/scripts/e2e.sh ]; then
    suite "browser tests (Playwright)" bash frontend/scripts/e2e.sh "$root/$build"
  fi
fi
if [ -f tests/abuse/browser_host_abuse.mjs ]; then
  # timeout ends its whole process group: the hosts end with it.
  suite "browser host load and abuse test" \
    timeout --kill-after=10 600 node tests/abuse/browser_host_abuse.mjs "$root/$build"
fi
if [ -f scripts/desktop-smoke.sh ]; then
  suite "desktop window smoke test" bash scripts/desktop-smoke.sh "$root/$build"
fi

[ "$failed" -eq 0 ] || echo "failed suites: ${failedNames[*]}"
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
