#!/usr/bin/env bash
# Nearby send end to end on the workspace simulator, as a person does it in the window. The
# runtime is handed down as VASK_SERVICE_FD_NEARBY by `workspace-sim serve`, whose scenario
# "nearby-offers" has a sketch from Ada's phone and a page of notes from her tablet waiting:
# each is told in the status pill with Accept and Decline, nothing opening over the window by
# itself; the sketch is accepted into the workspace's Documents folder through the offer sheet
# that Accept opens, and the notes are declined from their notice; a file sent to the tablet fails half way and is retried from the failure
# sheet; a file is sent to the phone; a large send is cancelled while it is in progress. Read
# back through the accessibility tree, the automation resources, the mount and screenshots
# (kept in the folder E2E_KEEP when it is set).
source "$(dirname "$0")/lib.sh"
e2e_workspace_setup "$@"
mkdir -p "$backing/Documents"
echo "Tide tables and the ferry times for Thursday." >"$backing/Field notes.txt"
# Twelve MiB: at the runtime's MiB a second it is in progress long enough to be cancelled.
truncate -s 12M "$backing/Survey.bin"

shot() {
  sleep 0.3  # let the frame reach the server
  e2e_screenshot "$E2E_DIR/$1.png"
  if [ -n "${E2E_KEEP:-}" ]; then mkdir -p "$E2E_KEEP" && cp "$E2E_DIR/$1.png" "$E2E_KEEP/"; fi
}
fail() {
  echo "FAIL: $*" >&2
  e2e_ctl accessibility | jq -c '.. | objects | select(.name? // "" | length > 0) | [.role, .name, .value]' >&2 || true
  exit 1
}
# The window's accessible value is its status text, which carries the notice.
notice_is() {
  e2e_ctl accessibility | jq -r '[.. | objects | select(.role? == "window") | .value][0]' |
    grep -qF -- "$1"
}
# The notice with buttons: a status node of that name holding the button.
notice_button_is() {
  e2e_ctl accessibility | jq -e --arg n "$1" --arg b "$2" '[.. | objects | select(.role? == "status" and .name? == $n) | .children[]? | select(.role? == "button" and .name? == $b)] | length > 0' >/dev/null
}
dialog_is() {
  e2e_ctl accessibility | jq -e --arg n "$1" '[.. | objects | select(.role? == "dialog" and .name? == $n)] | length > 0' >/dev/null
}
# Waits up to ten seconds (status polls run every two).
wait_for() {
  local what="$1"
  shift
  for _ in $(seq 1 100); do
    if "$@"; then echo "ok: $what"; return 0; fi
    sleep 0.1
  done
  fail "$what"
}
right_click() {
  local x y
  read -r x y < <(e2e_centre "$1" list_item)
  xdotool mousemove --window "$E2E_WINDOW" "$x" "$y" click 3
}
# Sends an entry of the workspace root to a device through its context menu and the chooser.
send_to() {
  right_click "$1"
  e2e_click "Send to Nearby Device…" menu_item
  e2e_centre "Send to $2" menu_item >/dev/null || fail "the chooser has no $2"
  [ -n "${3:-}" ] && shot "$3"
  e2e_click "Send to $2" menu_item
}

"$sim" serve --backing "$backing" --mount "$mount" --scenario nearby-offers \
  -- "$program" --automation-socket "$socket" "$mount" >"$E2E_DIR/app.log" 2>&1 &
E2E_APP=$!
E2E_PIDS+=("$E2E_APP")
e2e_wait_window --name '^Files$'
e2e_connect "$ctl" "$socket"

# The phone's offer is a notice; its Accept opens the offer's sheet, and nothing is saved before
# a destination is chosen.
wait_for "the phone's offer is told" \
  notice_button_is "Nearby Send from Ada's phone: Harbour sketch.txt" "Accept"
! dialog_is "Nearby Send from Ada's phone" || fail "the offer opened its sheet by itself"
shot nearby-offer-notice
e2e_click "Accept" button
wait_for "Accept opens the offer's sheet" dialog_is "Nearby Send from Ada's phone"
e2e_centre "Receive Harbour sketch.txt?" >/dev/null || fail "the offer names its item"
e2e_centre "Choose from 2 approved destinations." >/dev/null || fail "the offer counts its destinations"
[ ! -e "$mount/Documents/Harbour sketch.txt" ] || fail "the offer was saved before it was accepted"
shot nearby-offer-sheet
e2e_click "Choose a Destination" button
e2e_centre "Save to Documents" menu_item >/dev/null || fail "the destinations are offered"
shot nearby-destinations
e2e_click "Save to Documents" menu_item
wait_for "the accepted sketch arrives in Documents" \
  grep -q "three cranes" "$mount/Documents/Harbour sketch.txt"

# The tablet's offer waited for the first to be answered; it is declined from its notice.
wait_for "the tablet's offer follows" \
  notice_button_is "Nearby Send from Ada's tablet: Lighthouse notes.txt" "Decline"
e2e_click "Decline" button
wait_for "the offer is declined" notice_is "Nearby Send declined."
[ -z "$(find "$mount" -name 'Lighthouse notes.txt')" ] || fail "a declined offer was saved"

# The first send to the tablet fails half way; the failure sheet retries it.
send_to "Field notes.txt" "Ada's tablet" nearby-chooser
wait_for "the failed send shows its sheet" dialog_is "Nearby Send failed"
e2e_centre "Certified device: Ada's tablet" >/dev/null || fail "the failure names the device"
shot nearby-failure-sheet
e2e_click "Retry" button
wait_for "the retried send arrives" notice_is "Nearby Send: Field notes.txt arrived on Ada's tablet"

send_to "Field notes.txt" "Ada's phone"
wait_for "the send to the phone arrives" notice_is "Nearby Send: Field notes.txt arrived on Ada's phone"

# A large send shows its progress and is cancelled through its transfer's action.
send_to "Survey.bin" "Ada's phone"
wait_for "the large send shows its progress" notice_is "of Survey.bin sent to Ada's phone"
cancel=$(e2e_ctl resources | jq -r '[.resource.children[] | select(.kind == "files.nearby-transfer" and .label == "Survey.bin") | .actions[] | select(.name == "cancel")][0].address // empty')
[ -n "$cancel" ] || fail "the send in progress offers no cancel"
reply=$(e2e_ctl invoke "$cancel" effect) || fail "cancel answered: $reply"
wait_for "the send is cancelled" notice_is "Nearby Send cancelled."
cancelled_gone() {
  [ -z "$(e2e_ctl resources | jq -r '.resource.children[] | select(.kind == "files.nearby-transfer" and .label == "Survey.bin") | .id')" ]
}
wait_for "a cancelled send offers nothing more" cancelled_gone
echo "e2e: nearby offers accepted and declined, sends retried and cancelled"
