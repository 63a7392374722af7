#!/usr/bin/env bash
# Paste while the clipboard belongs to an application that never answers (a hung program): the
# window goes on taking keys and answering while it waits, Paste ends after a bounded wait
# saying that nothing was pasted, and a later Paste works once another program holds the
# clipboard.
source "$(dirname "$0")/lib.sh"
program="$1"
ctl="$2"
silent="$3"
e2e_setup

folder="$E2E_DIR/Here"
other="$E2E_DIR/Elsewhere"
mkdir -p "$folder" "$other"
echo a >"$folder/a.txt"
echo b >"$folder/b.txt"
echo photo >"$other/photo.jpg"
e2e_start "$program" --automation-socket "$E2E_DIR/app.sock" "$folder"
e2e_connect "$ctl" "$E2E_DIR/app.sock"
e2e_expect "the window lists its files" '.entry_count' 2

"$silent" >"$E2E_DIR/silent.out" 2>&1 &
silent_pid=$!
E2E_PIDS+=("$silent_pid")
e2e_expect_true "the silent program holds the clipboard" grep -q ready "$E2E_DIR/silent.out"

xdotool key --window "$E2E_WINDOW" ctrl+v
e2e_expect_true "Paste says it is reading the clipboard" e2e_notice_shows "Reading the clipboard…"
# The read waits for the silent program; the window meanwhile takes keys and answers, and
# the Paste is still waiting after it did.
xdotool key --window "$E2E_WINDOW" ctrl+a
e2e_expect "the window takes keys while Paste waits" '.selected_names | length' 2
e2e_expect_true "Paste is still waiting then" e2e_notice_shows "Reading the clipboard…"
e2e_expect_true "Paste ends saying why nothing was pasted" \
  e2e_notice_shows "Nothing pasted: the application holding the clipboard did not answer"
[ "$(ls "$folder" | wc -l)" -eq 2 ] || { echo "FAIL: something was pasted" >&2; exit 1; }

# Another program takes the clipboard over: Paste works again.
kill "$silent_pid"
if command -v xclip >/dev/null; then
  printf 'file://%s/photo.jpg\r\n' "$other" | xclip -selection clipboard -t text/uri-list -i
  xdotool key --window "$E2E_WINDOW" ctrl+v
  e2e_expect "a later Paste takes the other program's file" '.entry_count' 3
  [ "$(cat "$folder/photo.jpg")" = photo ] || { echo "FAIL: the file was not pasted" >&2; exit 1; }
fi
echo "e2e: Paste waits for a silent clipboard owner without holding up the window"
