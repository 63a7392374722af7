#!/usr/bin/env bash
# install_check.sh BUILD_DIR PREFIX BINDIR DATADIR MANDIR VERSION
# Installs the build into a scratch DESTDIR the way a package build does, then checks what landed
# there: the desktop entry and the AppStream metainfo pass the desktop's own validators, the names
# come from the message catalog in both languages, the D-Bus service starts the installed program,
# the manual page formats without warnings and covers every option "--help" lists, and the
# installed program answers "--version" and "--help" and renders a screenshot without a display.
set -euo pipefail
build_dir="$1" prefix="$2" bindir="$3" datadir="$4" mandir="$5" version="$6"
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)" >&2; exit 1; }
done

dest="$(mktemp -d /tmp/files-install.XXXXXX)"
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build_dir" >"$dest/install.log" || { cat "$dest/install.log" >&2; fail "cmake --install"; }
root="$dest$prefix"
share="$root/$datadir"
desktop="$share/applications/so.vask.file-explorer.desktop"
metainfo="$share/metainfo/so.vask.file-explorer.metainfo.xml"
service="$share/dbus-1/services/so.vask.file-explorer.FileManager1.service"
page="$root/$mandir/man1/file-explorer.1"
for f in "$root/$bindir/file-explorer" "$desktop" "$metainfo" "$service" "$page" \
         "$root/$mandir/man1/files.1" "$share/icons/hicolor/scalable/apps/so.vask.file-explorer.svg"; do
  [ -s "$f" ] || fail "not installed: ${f#"$dest"}"
done
[ "$(readlink "$root/$bindir/files")" = "file-explorer" ] || fail "bin/files is not a link to file-explorer"
echo "ok: installed under DESTDIR$prefix"

# The validators print nothing for a clean file; hints and warnings count as failures here.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
# The application id is given, hyphen and all; AppStream only mentions that as information.
report=$(appstreamcli validate --no-net --strict --override=cid-contains-hyphen=pedantic "$metainfo" 2>&1) ||
  fail "appstreamcli validate: $report"
report=$(appstreamcli validate-tree --no-net --strict --override=cid-contains-hyphen=pedantic "$root" 2>&1) ||
  fail "appstreamcli validate-tree: $report"
echo "ok: desktop-file-validate and appstreamcli validate pass"

expect_line() {
  grep -qxF -- "$2" "$1" || { cat "$1" >&2; fail "${1##*/} lacks the line: $2"; }
}
expect_line "$desktop" "Name=Files"
expect_line "$desktop" "Name[de]=Dateien"
expect_line "$desktop" "MimeType=inode/directory;"
expect_line "$desktop" "Exec=file-explorer %U"
expect_line "$metainfo" "  <name>Files</name>"
expect_line "$metainfo" "  <name xml:lang=\"de\">Dateien</name>"
expect_line "$service" "Name=org.freedesktop.FileManager1"
expect_line "$service" "Exec=$prefix/$bindir/file-explorer"
echo "ok: names from the catalog, folders and file URIs, the bus starts the installed program"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man: $warnings"
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"

program="$root/$bindir/file-explorer"
[ "$("$program" --version)" = "file-explorer $version" ] || fail "--version: $("$program" --version)"
[ "$("$root/$bindir/files" --version)" = "files $version" ] || fail "files --version"
help=$("$program" --help)
grep -q "^Usage: file-explorer \[OPTION\]\.\.\. \[FOLDER | file:// URI\]$" <<<"$help" || fail "--help: $help"
# Every option the program lists is described in its manual page (written "\-\-name" there).
for option in $(grep -oE -- '--[a-z-]+' <<<"$help" | sort -u); do
  grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$page" || fail "the manual page does not mention $option"
done
echo "ok: --version, --help and the manual page agree"

out="$dest/shot.png"
DISPLAY="" WAYLAND_DISPLAY="" QT_QPA_PLATFORM="" "$program" --screenshot grid --size 700x800 --out "$out" >"$dest/shot.log" 2>&1 ||
  { cat "$dest/shot.log" >&2; fail "the installed program did not render a screenshot"; }
# PNG: the IHDR chunk holds the width and height as big-endian 32-bit numbers.
[ "$(od -An -tx1 -j16 -N8 "$out" | tr -d ' \n')" = "000002bc00000320" ] || fail "the screenshot is not 700x800"
echo "ok: the installed program renders headless"
