#!/usr/bin/env bash
# Installs the frontend's npm packages when they are missing or stale and
# builds the interface into frontend/dist/ (embedded into the executable).
set -euo pipefail
cd "$(dirname "$0")/../frontend" 2>/dev/null || exit 0
[ -f package.json ] || exit 0
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
npm run --silent build
