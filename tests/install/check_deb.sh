#!/usr/bin/env bash
# Builds the Debian package from the build folder (as `make deb` does, into a
# scratch folder) and checks it with dpkg-deb: control fields (name, version
# from the program, architecture, Depends from dpkg-shlibdeps plus the fonts),
# the files it carries, and the packed program answering --version.
# Usage: check_deb.sh BUILD_DIR
set -uo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
version_line=$("$build/quarvel" --version)
version="${version_line#Quarvel }"
arch=$(dpkg --print-architecture)
deb="$work/package/quarvel_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$work/package" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quarvel ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the program says $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"

# Depends: one entry per package, with what dpkg-shlibdeps found for the
# libraries the program links and the packages it needs without linking.
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed -e 's/^ *//' -e 's/[ (|].*//' | sort)
for pkg in fonts-nanum fonts-noto-color-emoji shared-mime-info hicolor-icon-theme libc6 libstdc++6 \
  libqpdf29 libcairo2 libgtk-3-0 libwebkit2gtk-4.1-0 libpoppler-glib8 libcurl4 libcpp-httplib0.11 libfontconfig1; do
  grep -qx "$pkg" <<<"$names" || fail "Depends lacks $pkg: $depends"
done
dups=$(uniq -d <<<"$names")
[ -z "$dups" ] || fail "Depends names a package twice: $dups"
# Every package of Depends is one that this machine's package database knows.
for pkg in $names; do
  dpkg-query -W "$pkg" >/dev/null 2>&1 || apt-cache show "$pkg" >/dev/null 2>&1 || fail "unknown package in Depends: $pkg"
done

# apt can install it here: every dependency resolves (a simulation; nothing
# is installed).
apt-get install -s "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install -s: $(tail -5 "$work/apt.log")"
grep -q -e '^Inst quarvel ' -e 'quarvel is already the newest version' "$work/apt.log" || fail "apt-get would not install quarvel: $(tail -5 "$work/apt.log")"

# Contents: the program and its desktop files, all owned by root, nothing
# outside /usr.
dpkg-deb -c "$deb" >"$work/contents"
for f in ./usr/bin/quarvel ./usr/lib/quarvel/quarvel-window ./usr/share/applications/com.ostrel.Quarvel.desktop \
  ./usr/share/metainfo/com.ostrel.Quarvel.metainfo.xml ./usr/share/mime/packages/com.ostrel.Quarvel.xml \
  ./usr/share/man/man1/quarvel.1.gz ./usr/share/man/ko/man1/quarvel.1.gz ./usr/share/doc/quarvel/copyright \
  ./usr/share/doc/quarvel/changelog.gz \
  ./usr/share/icons/hicolor/scalable/apps/com.ostrel.Quarvel.svg \
  ./usr/share/icons/hicolor/512x512/apps/com.ostrel.Quarvel.png \
  ./usr/share/icons/hicolor/16x16/apps/com.ostrel.Quarvel.png ./usr/lib/systemd/user/quarvel-watch@.service; do
  grep -q " $f\$" "$work/contents" || fail "the package lacks $f"
done
awk '{print $2}' "$work/contents" | grep -vx 'root/root' && fail "files not owned by root/root"
awk '{print $6}' "$work/contents" | grep -v '^\./usr\(/\|$\)' | grep -vx './' && fail "files outside /usr"
grep -q '^-rwxr-xr-x .* \./usr/bin/quarvel$' "$work/contents" || fail "usr/bin/quarvel is not mode 755"
grep -q '^-rwxr-xr-x .* \./usr/lib/quarvel/quarvel-window$' "$work/contents" || fail "usr/lib/quarvel/quarvel-window is not mode 755"

# The packed program runs and is stripped.
dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/quarvel" --version)" = "Quarvel $version" ] || fail "the packed program's --version"
if readelf -S "$work/root/usr/bin/quarvel" | grep -q '\.debug_info'; then fail "the packed program is not stripped"; fi

# Hardened as Debian's own packages: read-only relocations bound at start,
# and fortified library calls.
for program in usr/bin/quarvel usr/lib/quarvel/quarvel-window; do
  segments=$(readelf -lW "$work/root/$program")
  dynamic=$(readelf -dW "$work/root/$program")
  symbols=$(readelf -W --dyn-syms "$work/root/$program")
  grep -q GNU_RELRO <<<"$segments" || fail "$program has no RELRO segment"
  grep -q 'BIND_NOW\|FLAGS_1.*NOW' <<<"$dynamic" || fail "$program is not bound at start (BIND_NOW)"
  grep -q '__[a-z]*_chk' <<<"$symbols" || fail "$program calls no fortified function"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
done
# The newest changelog entry is this version.
zcat "$work/root/usr/share/doc/quarvel/changelog.gz" | head -1 | grep -q "^quarvel ($version) " ||
  fail "the changelog's newest entry is not $version"

# lintian finds no error (warnings are reported, not failed).
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(grep '^E:' "$work/lintian.log" | head -10)"
  grep -q '^W:' "$work/lintian.log" && echo "lintian warnings: $(grep -c '^W:' "$work/lintian.log")" >&2
else
  fail "lintian is not installed (deps/debian-packages.txt)"
fi

if [ "$failures" -ne 0 ]; then
  echo "Debian package: $failures failures" >&2
  exit 1
fi
echo "Debian package: ok, $(basename "$deb"), Depends: $depends"
