#!/usr/bin/env bash
# Copy and paste between applications through the desktop's clipboard, read and written with
# xclip: Copy in one Files window and Paste in another; the clipboard holds the file URIs; files
# put on the clipboard by another program paste as files, and what names no local file is
# skipped.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/desktop_exchange_lib.sh"
program="$1"
ctl="$2"
command -v xclip >/dev/null || { echo "SKIPPED: xclip is not installed"; exit 77; }
e2e_setup

left="$E2E_DIR/From here"
right="$E2E_DIR/To there"
other="$E2E_DIR/Elsewhere"
mkdir -p "$left" "$right" "$other"
echo "alpha" >"$left/a b.txt"
echo "photo" >"$other/photo 1.jpg"
e2e_two_windows "$program" "$ctl" "$left" "$right"

e2e_use left
e2e_expect "the left window lists its file" '.entry_count' 1
e2e_click_item "a b.txt"
e2e_expect "the file is selected" '.selected_names | join(",")' "a b.txt"
xdotool key --window "$E2E_WINDOW" ctrl+c

uri="file://$(printf '%s' "$left" | sed 's/ /%20/g')/a%20b.txt"
clipboard_is() {
  [ "$(xclip -selection clipboard -t "$1" -o 2>/dev/null | tr -d '\r')" = "$2" ]
}
e2e_expect_true "the clipboard holds the file's URI" clipboard_is text/uri-list "$uri"
e2e_expect_true "other file managers read it as copied" \
  clipboard_is x-special/gnome-copied-files "$(printf 'copy\n%s' "$uri")"

e2e_use right
e2e_expect "the right window is empty" '.entry_count' 0
xdotool mousemove --window "$E2E_WINDOW" 300 400 click 1
xdotool key --window "$E2E_WINDOW" ctrl+v
e2e_expect "Paste in the other window copies the file" '.entry_count' 1
[ "$(cat "$right/a b.txt")" = alpha ] && [ -f "$left/a b.txt" ] ||
  { echo "FAIL: the file was not copied" >&2; exit 1; }

# Another program puts files on the clipboard; a web link and a missing file are left out.
printf '%s\r\n' "file://$(printf '%s' "$other" | sed 's/ /%20/g')/photo%201.jpg" \
  "https://example.com/x.png" "file://$other/gone.txt" |
  xclip -selection clipboard -t text/uri-list -i
xdotool key --window "$E2E_WINDOW" ctrl+v
e2e_expect "files copied by another program paste as files" '.entry_count' 2
[ "$(cat "$right/photo 1.jpg")" = photo ] && [ -f "$other/photo 1.jpg" ] ||
  { echo "FAIL: the other program's file was not pasted" >&2; exit 1; }
echo "e2e: copy and paste between applications works"
