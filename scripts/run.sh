#!/usr/bin/env bash
# Opens the program: the desktop window when a display is there, otherwise the
# browser host (it prints its address).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
exec "$root/$build/quarvel"
