#!/usr/bin/env bash
# A remote account in the real window under Xvfb, against a real WebDAV server (Apache or nginx)
# on loopback with the credential in the desktop keyring: the account is chosen in the sidebar,
# then a folder is created, opened and left through the path bar's crumbs, a file renamed and
# downloaded, and the folder deleted, all with the pointer and the keyboard. Every step is checked
# on the server's disk. Run under tests/support/with_keyring.sh; exits 77 (skipped) where the
# server cannot start.
#
#   remote.sh PROGRAM FILES-CTL DAV-TEST-SERVER apache|nginx
source "$(dirname "$0")/lib.sh"
program="$1"
ctl="$2"
dav_server="$3"
flavour="$4"
command -v secret-tool >/dev/null || { echo "secret-tool is not installed" >&2; exit 77; }
e2e_setup

# The server prints one line describing itself once it listens.
"$dav_server" "$flavour" >"$E2E_DIR/server.json" 2>"$E2E_DIR/server.log" &
server_pid=$!
E2E_PIDS+=("$server_pid")
for _ in $(seq 1 100); do
  [ -s "$E2E_DIR/server.json" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    wait "$server_pid" && status=0 || status=$?
    cat "$E2E_DIR/server.log" >&2
    [ "$status" = 77 ] && exit 77
    exit 1
  fi
  sleep 0.1
done
server() { jq -r ".$1" "$E2E_DIR/server.json"; }
root=$(server root)
printf 'minutes of the meeting\n' >"$root/notes.txt"
chmod -R a+rwX "$root"

printf '%s' "$(server password)" | secret-tool store --label="Files test" vask-account team
mkdir -p "$XDG_CONFIG_HOME/vask" "$HOME/Downloads" "$E2E_DIR/local"
jq -n --arg url "$(server dav_url)" --arg user "$(server user)" '{schema_version: 1,
  accounts: [{id: "team", provider: "webdav", name: "Team files", enabled: true,
              server_url: $url, username: $user, use_files: true}]}' \
  >"$XDG_CONFIG_HOME/vask/accounts.json"

socket="$E2E_DIR/automation.sock"
e2e_start "$program" --automation-socket "$socket" --ca-file "$(server ca)" "$E2E_DIR/local"
e2e_connect "$ctl" "$socket"

fail() {
  echo "FAIL: $*" >&2
  cat "$E2E_DIR/app.log" >&2
  exit 1
}
click_on() {
  local point
  point=$(e2e_centre "$@") || fail "nothing to click named $1"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$E2E_WINDOW" $point click 1
}
on_server() {
  local what="$1"
  shift
  e2e_expect_true "$what" "$@"
}
type_name() {
  xdotool key --window "$E2E_WINDOW" ctrl+a
  xdotool type --window "$E2E_WINDOW" --delay 20 "$1"
  xdotool key --window "$E2E_WINDOW" Return
}

# The account is under its own heading in the sidebar; choosing it lists its files.
click_on "Team files" list_item
e2e_centre "notes.txt" list_item >/dev/null || fail "the account's files are not listed"
echo "ok: the account is browsed from the sidebar"

click_on "New Folder" button
type_name "Reports"
on_server "the folder is created" test -d "$root/Reports"
e2e_centre "Reports" list_item >/dev/null || fail "the new folder is not listed"

# The path bar shows where in the account the view is, and its crumbs browse the account.
click_on "Reports" list_item
xdotool key --window "$E2E_WINDOW" Return
e2e_centre "Reports" button >/dev/null || fail "the path bar does not show the remote folder"
if [ -n "${FILES_E2E_SHOTS:-}" ]; then e2e_screenshot "$FILES_E2E_SHOTS/remote-folder-$flavour.png"; fi
click_on "Team files" link
e2e_centre "notes.txt" list_item >/dev/null || fail "the account's crumb does not open its root"
echo "ok: the path bar shows the remote folder and browses the account"

click_on "notes.txt" list_item
click_on "Rename" button
type_name "minutes.txt"
on_server "the file is renamed" test -f "$root/minutes.txt"
on_server "the old name is gone" test ! -e "$root/notes.txt"

click_on "minutes.txt" list_item
click_on "Download" button
on_server "the file is downloaded" cmp -s "$root/minutes.txt" "$HOME/Downloads/minutes.txt"

click_on "Reports" list_item
click_on "Delete" button
e2e_centre "Delete from Server" button >/dev/null || fail "deleting does not ask first"
test -d "$root/Reports" || fail "the folder went before the question was answered"
click_on "Delete from Server" button
on_server "the folder is deleted" test ! -e "$root/Reports"

shot="$E2E_DIR/remote.png"
e2e_screenshot "$shot"
[ "$(e2e_colour_count "$shot")" -gt 1 ] || fail "the window is blank"
if [ -n "${FILES_E2E_SHOTS:-}" ]; then cp "$shot" "$FILES_E2E_SHOTS/remote-$flavour.png"; fi
echo "ok: remote account end to end on $flavour"
