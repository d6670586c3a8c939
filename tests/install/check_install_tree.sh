#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR with prefix /usr and checks the
# tree as a Linux desktop reads it: every file in its place, the desktop entry,
# metainfo and MIME entry valid, the MIME type found by name and by content,
# icons of the sizes their folders say, the man page readable, and the
# installed program answering --version with the one version.
# Usage: check_install_tree.sh BUILD_DIR
set -uo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dest="$work/dest"
share="$dest/usr/share"
id=com.ostrel.Quarvel
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

# The tree.
expected=(
  usr/bin/quarvel
  usr/lib/quarvel/quarvel-window
  usr/share/applications/$id.desktop
  usr/share/metainfo/$id.metainfo.xml
  usr/share/mime/packages/$id.xml
  usr/share/man/man1/quarvel.1.gz
  usr/share/man/ko/man1/quarvel.1.gz
  usr/share/doc/quarvel/copyright
  usr/share/doc/quarvel/changelog.gz
  usr/share/icons/hicolor/scalable/apps/$id.svg
  usr/lib/systemd/user/quarvel-watch@.service
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do [ -f "$dest/$f" ] || fail "missing $f"; done
[ -x "$dest/usr/bin/quarvel" ] || fail "usr/bin/quarvel is not executable"
[ -x "$dest/usr/lib/quarvel/quarvel-window" ] || fail "usr/lib/quarvel/quarvel-window is not executable"
unexpected=$(cd "$dest" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "files not expected in the tree: $unexpected"

# Each PNG is as large as the folder it is in (width and height from IHDR).
for size in 16 22 24 32 48 64 128 256 512; do
  png="$share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || continue
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
  [ "$w x $h" = "$size x $size" ] || fail "$png is $w x $h, not $size x $size"
done
xmllint --noout "$share/icons/hicolor/scalable/apps/$id.svg" || fail "the SVG icon is not well-formed XML"

# The desktop entry.
desktop="$share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=quarvel %F' "$desktop" || fail "Exec is not 'quarvel %F'"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not $id"
grep -qx 'Categories=Graphics;Publishing;' "$desktop" || fail "Categories"
grep -q '^Name\[ko\]=' "$desktop" || fail "no Korean name"
grep -qx 'MimeType=application/pdf;application/x-quarvel-settings;' "$desktop" || fail "MimeType"

# The metainfo, with the program's version as its release.
metainfo="$share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
version_line=$("$dest/usr/bin/quarvel" --version) || fail "the installed program does not run"
version="${version_line#Quarvel }"
[ "$version_line" = "Quarvel $version" ] && [ -n "$version" ] || fail "--version said '$version_line'"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"

# The MIME entry: valid XML, compiled by update-mime-database, and the type
# found by the name *.qrvx and, for a file without that name, by the
# envelope's kind.
mimexml="$share/mime/packages/$id.xml"
xmllint --noout "$mimexml" || fail "xmllint on the MIME entry"
mkdir -p "$work/mime/packages"
cp "$mimexml" "$work/mime/packages/"
update-mime-database "$work/mime" || fail "update-mime-database"
grep -q 'application/x-quarvel-settings:\*\.qrvx' "$work/mime/globs" || fail "no *.qrvx glob"
printf '{\n  "kind": "quarvel-settings",\n  "version": 1,\n  "savedAt": "2026-12-15T00:00:00.000Z",\n  "ui": {},\n  "sets": []\n}' >"$work/job.qrvx"
cp "$work/job.qrvx" "$work/job-without-extension"
printf '{"kind":"quarvel-settings","version":1}' >"$work/compact"
printf '{\n  "kind": "something-else"\n}' >"$work/other"
type_of() {
  XDG_DATA_HOME="$work/none" XDG_DATA_DIRS="$work" gio info -a standard::content-type "$1" 2>/dev/null |
    sed -n 's/^ *standard::content-type: //p'
}
[ "$(type_of "$work/job.qrvx")" = application/x-quarvel-settings ] || fail "job.qrvx is $(type_of "$work/job.qrvx")"
[ "$(type_of "$work/job-without-extension")" = application/x-quarvel-settings ] ||
  fail "a document without its extension is $(type_of "$work/job-without-extension") (magic)"
[ "$(type_of "$work/compact")" = application/x-quarvel-settings ] || fail "compact JSON is $(type_of "$work/compact")"
[ "$(type_of "$work/other")" != application/x-quarvel-settings ] || fail "another kind was taken for a settings document"

# The desktop opens settings documents and PDFs with the program: with the
# installed tree as the only data folder (and the program on the PATH, for
# TryExec), the desktop entry is the registered application of both types.
cp -r "$share/applications" "$work/applications"
update-desktop-database "$work/applications" || fail "update-desktop-database"
for type in application/x-quarvel-settings application/pdf; do
  apps=$(PATH="$dest/usr/bin:$PATH" XDG_DATA_HOME="$work/none" XDG_DATA_DIRS="$work" \
    XDG_CONFIG_HOME="$work/none" XDG_CONFIG_DIRS="$work/none" gio mime "$type" 2>&1)
  grep -q "^Default application for .*: $id.desktop\$" <<<"$apps" || fail "$type is not opened with $id.desktop: $apps"
done

# The hot folder's user unit runs the installed program with the instance's configuration.
grep -qx 'ExecStart=/usr/bin/quarvel watch --config %E/quarvel/watch/%i.json' \
  "$dest/usr/lib/systemd/user/quarvel-watch@.service" || fail "quarvel-watch@.service does not run /usr/bin/quarvel watch"

# The man pages, English and Korean: compressed, readable by groff without
# warnings, naming the three ways in, every option, the exit codes and every
# operation that the installed program lists.
operations=$("$dest/usr/bin/quarvel" call --list | awk '{print $1}')
[ -n "$operations" ] || fail "quarvel call --list listed nothing"
for man in "$share/man/man1/quarvel.1.gz" "$share/man/ko/man1/quarvel.1.gz"; do
  gzip -t "$man" || { fail "$man is not gzip"; continue; }
  warnings=$(gzip -dc "$man" | preconv | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff warnings in $man: $warnings"
  text=$(gzip -dc "$man" | preconv | groff -man -Tutf8 -P-cbou 2>/dev/null)
  for word in --browser --port --no-open --token --script-dialogs --self-check --version --help -h "quarvel call" \
    "call --list" "quarvel watch" --once --workers --missing-timeout --config "Quarvel $version" quarvel.cfg XDG_CONFIG_HOME .qrvx $operations; do
    grep -qF -- "$word" <<<"$text" || fail "$man does not mention $word"
  done
  case "$man" in
    */ko/*) heading="종료 상태" ;;
    *) heading="EXIT STATUS" ;;
  esac
  grep -q "^$heading" <<<"$text" || fail "$man has no $heading"
  for code in 0 1 2; do
    sed -n "/^$heading/,/^[^ ]/p" <<<"$text" | grep -qE "^ +$code( |\$)" || fail "$man: exit status $code is not described"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "install tree: $failures failures" >&2
  exit 1
fi
echo "install tree: ok ($version)"
