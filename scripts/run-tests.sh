#!/usr/bin/env bash
# Runs every test suite: C++ (CTest), then the frontend's suites when present.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
cd "$root"
status=0

ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=1

if [ -f frontend/package.json ]; then
  (cd frontend && npm run --silent test) || status=1
  if [ -f frontend/scripts/e2e.sh ]; then
    bash frontend/scripts/e2e.sh "$root/$build" || status=1
  fi
fi
if [ -f scripts/desktop-smoke.sh ]; then
  bash scripts/desktop-smoke.sh "$root/$build" || status=1
fi
exit $status
