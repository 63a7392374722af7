#!/usr/bin/env bash
# show_items.sh CTL BUILD_DIR
# Another application's "Show in folder" under a private session bus (dbus-run-session). Files is
# installed into a scratch prefix whose D-Bus service file the bus reads; a ShowItems call with a
# file URI starts it, and it opens the item's folder with the item selected. The running window
# then answers ShowFolders and ShowItemProperties, and refuses a URI that names no local file.
# Before that, Files starts as usual where the session bus cannot be reached.
source "$(dirname "$0")/lib.sh"
ctl="$1"
build_dir="$2"
for tool in dbus-run-session dbus-send; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

if [ -z "${SHOW_ITEMS_IN_SESSION:-}" ]; then
  e2e_setup
  prefix="$E2E_DIR/prefix"
  cmake --install "$build_dir" --prefix "$prefix" >"$E2E_DIR/install.log"
  program="$prefix/bin/file-explorer"

  # No bus to be had: the window opens and is driven as ever.
  socket="$E2E_DIR/nobus.sock"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_DIR/no-bus-here" e2e_start "$program" --automation-socket "$socket" "$HOME"
  e2e_connect "$ctl" "$socket"
  e2e_expect "without a session bus the window opens as before" '.directory' "$HOME"
  kill "$E2E_APP"

  # The bus inherits this environment and hands it to the program it starts: the display, the
  # scratch home and the automation socket.
  export VASK_AUTOMATION_SOCKET="$E2E_DIR/automation.sock"
  SHOW_ITEMS_IN_SESSION=1 XDG_DATA_DIRS="$prefix/share:/usr/share" E2E_DIR="$E2E_DIR" \
    dbus-run-session -- "$0" "$@"
  exit
fi

# ---- Inside the private session bus.
fm_call() {  # METHOD URI: calls org.freedesktop.FileManager1.METHOD with one URI
  dbus-send --session --print-reply --reply-timeout=30000 --dest=org.freedesktop.FileManager1 \
    /org/freedesktop/FileManager1 "org.freedesktop.FileManager1.$1" "array:string:$2" string:""
}
file_uri() {  # the file URI of an absolute path, each name percent-encoded
  jq -rn --arg p "$1" '"file://" + ($p | split("/") | map(@uri) | join("/"))'
}

folder="$E2E_DIR/Reports"
other="$E2E_DIR/Archive of 2023"
mkdir -p "$folder" "$other"
item="März 2024 – Überblick.txt"
for name in "a.txt" "$item" "zz.txt"; do echo "$name" >"$folder/$name"; done

uri=$(file_uri "$folder/$item")
echo "ShowItems $uri"
fm_call ShowItems "$uri" >/dev/null
app=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.FileManager1 | awk '{print $2}')
trap 'kill "$app" 2>/dev/null || true' EXIT
echo "the bus started Files as process $app"
e2e_connect "$ctl" "$VASK_AUTOMATION_SOCKET"
e2e_expect "ShowItems opens the item's folder" '.directory' "$folder"
e2e_expect "with the item alone selected" '.selected_names | join(",")' "$item"

fm_call ShowFolders "$(file_uri "$other")" >/dev/null
e2e_expect "ShowFolders opens the folder itself" '.directory' "$other"

fm_call ShowItemProperties "$(file_uri "$folder/a.txt")" >/dev/null
e2e_expect "ShowItemProperties selects the item" '.selected_names | join(",")' "a.txt"
sheet=$(e2e_ctl accessibility | jq -r '[.. | objects | select(.role? == "dialog")][0].name // ""')
[ "$sheet" = "Properties — a.txt" ] || { echo "FAIL: no properties sheet, got '$sheet'" >&2; exit 1; }
echo "ok: and opens its properties sheet"

if answer=$(fm_call ShowItems "https://example.com/a.txt" 2>&1); then
  echo "FAIL: a web URI was accepted: $answer" >&2
  exit 1
fi
grep -q "InvalidArgs.*not a file URI" <<<"$answer" || { echo "FAIL: unexpected answer: $answer" >&2; exit 1; }
e2e_expect "a URI that names no local file leaves the window as it was" '.directory' "$folder"
echo "e2e: other applications' show requests reach the window"
