#!/usr/bin/env bash
# Browser tests: e2e/*.e2e.ts with headless Chromium against the browser host
# of the given build folder. Bounded in time; leaves no processes behind.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/../build}"
bin="$build/quarvel"
if [ ! -x "$bin" ]; then
  echo "e2e: $bin is missing; build first" >&2
  exit 1
fi
if [ ! -x /usr/lib/chromium/chromium ] && [ ! -x /usr/bin/chromium ]; then
  echo "e2e: chromium is missing" >&2
  exit 1
fi
cd "$here"
export QUARVEL_BIN="$bin" QUARVEL_BUILD="$build"
# timeout signals its whole process group: hosts and browsers end with it.
timeout --kill-after=15 900 npx vitest run --config vitest.e2e.config.ts "${@:2}"
