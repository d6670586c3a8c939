#!/usr/bin/env bash
# Packs the built program into quarvel_VERSION_ARCH.deb in the top folder
# (CPack's DEB generator over the install rules; Depends from dpkg-shlibdeps).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
out="$build/package"
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/quarvel_*.deb)
cp "$deb" "$root/"
echo "$root/$(basename "$deb")"
