#!/usr/bin/env bash
# Sharing end to end on the workspace simulator, the way a person does it: a right click on a
# file in the mounted workspace, "Share with Grace Hopper" from the menu, the notice, the
# sharing sheet listing the grant with Grace's device; a one-time link copied to the X
# clipboard (read back with xclip) and revoked from the menu; and a second sharing change while
# a first one is still waiting for a silent share service.
source "$(dirname "$0")/lib.sh"
e2e_workspace_setup "$@"
# Items in the backing folder get their records when the simulator starts.
printf 'The plan for the launch.\n' >"$backing/Launch plan.txt"

# Starts the simulator with Files on the mount (extra simulator options first).
start_files() {
  "$sim" serve --backing "$backing" --mount "$mount" "$@" \
    -- "$program" --automation-socket "$socket" "$mount" >"$E2E_DIR/app.log" 2>&1 &
  E2E_APP=$!
  E2E_PIDS+=("$E2E_APP")
  e2e_wait_window --name '^Files$'
  e2e_connect "$ctl" "$socket"
  e2e_expect "the window opens on the workspace" '.directory' "$mount"
}
stop_files() {
  kill "$(pgrep -P "$E2E_APP" -x file-explorer)"
  wait "$E2E_APP" || true
}

open_menu_on() {
  read -r x y < <(e2e_centre "$1" list_item)
  xdotool mousemove --window "$E2E_WINDOW" "$x" "$y" click 3
  e2e_expect "a right click selects $1" '.selected_names | join(",")' "$1"
}
# Clicks the menu entry with this label, scrolling the long menu with the wheel until the entry
# shows inside it.
menu_click() {
  local label="$1" tree bounds
  for _ in $(seq 1 60); do
    tree=$(e2e_ctl accessibility)
    bounds=$(jq -r --arg n "$label" '
      ([.. | objects | select(.role? == "menu")][0].bounds) as $m
      | ([.. | objects | select(.role? == "menu_item" and .name? == $n)][0].bounds) as $i
      | if $m == null or $i == null then ""
        else "\($m[0]) \($m[1]) \($m[2]) \($m[3]) \((($i[0] + $i[2]) / 2) | floor) \((($i[1] + $i[3]) / 2) | floor)"
        end' <<<"$tree")
    if [ -n "$bounds" ]; then
      read -r mx0 my0 mx1 my1 ix iy <<<"$bounds"
      if [ "$iy" -gt "$my0" ] && [ "$iy" -lt "$my1" ]; then
        xdotool mousemove --window "$E2E_WINDOW" "$ix" "$iy" click 1
        return 0
      fi
      xdotool mousemove --window "$E2E_WINDOW" $(((mx0 + mx1) / 2)) $(((my0 + my1) / 2)) click 5
    fi
    sleep 0.1
  done
  echo "FAIL: no menu entry '$label' could be reached; the menu has:" >&2
  e2e_ctl accessibility | jq -c '[.. | objects | select(.role? == "menu_item") | .name]' >&2
  exit 1
}
grants() {
  getfattr --absolute-names --only-values -n user.vask.share "$mount/Launch plan.txt" 2>/dev/null
}

start_files
open_menu_on "Launch plan.txt"
menu_click "Share with Grace Hopper"
e2e_expect_true "the share is delivered to Grace" \
  e2e_notice_shows "Shared with Grace Hopper and delivered to their devices"
grace_granted() {
  grants | jq -e '[.grants[] | select(.subject.kind == "person" and .status == "active")] |
    length == 1' >/dev/null
}
e2e_expect_true "the workspace publishes Grace's grant" grace_granted

open_menu_on "Launch plan.txt"
menu_click "Sharing and Access…"
sheet_lines() {
  e2e_ctl accessibility | jq -r '[.. | objects | select(.role? == "dialog")][0].children[]?.name'
}
sheet_has_grant() {
  sheet_lines | grep -qxF "Grace Hopper (Grace's desktop) · can view · active · no expiry"
}
sheet_has_device_line() {
  sheet_lines | grep -qE "^Grace's desktop · key [0-9a-f]{12} · trusted host · issued .* · no expiry$"
}
e2e_expect_true "the sheet lists the grant with Grace's device" sheet_has_grant
e2e_expect_true "the grant is followed by the device's detail line" sheet_has_device_line
sleep 0.3
e2e_screenshot "$E2E_DIR/sharing-sheet.png"
if [ -n "${E2E_KEEP:-}" ]; then cp "$E2E_DIR/sharing-sheet.png" "$E2E_KEEP"; fi
xdotool key --window "$E2E_WINDOW" Escape

open_menu_on "Launch plan.txt"
menu_click "Copy One-Time Link"
e2e_expect_true "the link is copied" e2e_notice_shows "Link copied to the clipboard"
link_id=$(grants | jq -r '[.grants[] | select(.subject.kind == "bearer_link")][0].grant_id')
clipboard=$(xclip -selection clipboard -o)
[ "$clipboard" = "vask://shared-file/$link_id" ] ||
  { echo "FAIL: the clipboard holds '$clipboard', not the link $link_id" >&2; exit 1; }
echo "ok: the clipboard holds the one-time link"
grants | jq -e '[.grants[] | select(.subject.kind == "bearer_link")][0] |
  .max_redemptions == 1 and .permission == "View"' >/dev/null ||
  { echo "FAIL: the link is not a one-time link to view" >&2; exit 1; }

open_menu_on "Launch plan.txt"
menu_click "Revoke Access: shared link"
e2e_expect_true "revoking says so" e2e_notice_shows "Access revoked"
link_revoked() {
  grants | jq -e '[.grants[] | select(.subject.kind == "bearer_link")][0].status == "revoked"' \
    >/dev/null
}
e2e_expect_true "the workspace publishes the link as revoked" link_revoked
stop_files

# A share service that never answers keeps the first change in flight: a second is refused.
start_files --fault share=silent
open_menu_on "Launch plan.txt"
menu_click "Share with Alan Turing"
e2e_expect_true "the first change is under way" e2e_notice_shows "Sharing with Alan Turing…"
open_menu_on "Launch plan.txt"
menu_click "Share with Ada Lovelace"
e2e_expect_true "a second change is refused while the first runs" \
  e2e_notice_shows "Another sharing change is still in progress"
open_menu_on "Launch plan.txt"
menu_click "Copy One-Time Link"
e2e_expect_true "so is a one-time link" \
  e2e_notice_shows "A link can be created once the current sharing change has finished"
stop_files
echo "e2e: sharing works"
