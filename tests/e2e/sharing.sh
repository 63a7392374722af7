#!/usr/bin/env bash
# Sharing end to end on the workspace simulator, the way a person does it: a right click on a
# file in the mounted workspace, "Share ▸ Grace Hopper ▸ Share with Grace Hopper" from the
# menu, the notice, the sharing sheet listing the grant with Grace's device; a one-time link
# copied to the X clipboard (read back with xclip) and revoked from the menu; and a second
# sharing change while a first one is still waiting for a silent share service. The user, Ada,
# is never offered to herself.
source "$(dirname "$0")/lib.sh"
e2e_workspace_setup "$@"
# Items in the backing folder get their records when the simulator starts.
printf 'The plan for the launch.\n' >"$backing/Launch plan.txt"

grants() {
  getfattr --absolute-names --only-values -n user.vask.share "$mount/Launch plan.txt" 2>/dev/null
}

e2e_start_on_workspace "$mount"
e2e_open_menu_on "Launch plan.txt"
e2e_menu_open "Share"
persons() {
  e2e_ctl accessibility | jq -r '.. | objects | select(.role? == "menu_item") | .name'
}
persons >"$E2E_DIR/share-menu"
grep -qxF "Grace Hopper" "$E2E_DIR/share-menu" && ! grep -qxF "Ada Lovelace" "$E2E_DIR/share-menu" ||
  { echo "FAIL: the Share menu should offer Grace but not the user herself:" >&2;
    cat "$E2E_DIR/share-menu" >&2; exit 1; }
echo "ok: the Share menu offers the others, not the user"
e2e_menu_open "Grace Hopper"
e2e_menu_click "Share with Grace Hopper"
e2e_expect_true "the share is delivered to Grace" \
  e2e_notice_shows "Shared with Grace Hopper and delivered to their devices"
grace_granted() {
  grants | jq -e '[.grants[] | select(.subject.kind == "person" and .status == "active")] |
    length == 1' >/dev/null
}
e2e_expect_true "the workspace publishes Grace's grant" grace_granted

e2e_open_menu_on "Launch plan.txt"
e2e_menu_click "Sharing and Access…"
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

e2e_open_menu_on "Launch plan.txt"
e2e_menu_open "Share"
e2e_menu_open "Share a Link"
e2e_menu_click "Copy One-Time Link"
e2e_expect_true "the link is copied" e2e_notice_shows "Link copied to the clipboard"
link_id=$(grants | jq -r '[.grants[] | select(.subject.kind == "bearer_link")][0].grant_id')
clipboard=$(xclip -selection clipboard -o)
[ "$clipboard" = "vask://shared-file/$link_id" ] ||
  { echo "FAIL: the clipboard holds '$clipboard', not the link $link_id" >&2; exit 1; }
echo "ok: the clipboard holds the one-time link"
grants | jq -e '[.grants[] | select(.subject.kind == "bearer_link")][0] |
  .max_redemptions == 1 and .permission == "View"' >/dev/null ||
  { echo "FAIL: the link is not a one-time link to view" >&2; exit 1; }

e2e_open_menu_on "Launch plan.txt"
e2e_menu_open "Share"
e2e_menu_click "Revoke Access: shared link"
e2e_expect_true "revoking says so" e2e_notice_shows "Access revoked"
link_revoked() {
  grants | jq -e '[.grants[] | select(.subject.kind == "bearer_link")][0].status == "revoked"' \
    >/dev/null
}
e2e_expect_true "the workspace publishes the link as revoked" link_revoked
e2e_stop_workspace

# A share service that never answers keeps the first change in flight: a second is refused.
e2e_start_on_workspace "$mount" --fault share=silent
e2e_open_menu_on "Launch plan.txt"
e2e_menu_open "Share"
e2e_menu_open "Alan Turing"
e2e_menu_click "Share with Alan Turing"
e2e_expect_true "the first change is under way" e2e_notice_shows "Sharing with Alan Turing…"
e2e_open_menu_on "Launch plan.txt"
e2e_menu_open "Share"
e2e_menu_open "Grace Hopper"
e2e_menu_click "Share with Grace Hopper"
e2e_expect_true "a second change is refused while the first runs" \
  e2e_notice_shows "Another sharing change is still in progress"
e2e_open_menu_on "Launch plan.txt"
e2e_menu_open "Share"
e2e_menu_open "Share a Link"
e2e_menu_click "Copy One-Time Link"
e2e_expect_true "so is a one-time link" \
  e2e_notice_shows "A link can be created once the current sharing change has finished"
e2e_stop_workspace
echo "e2e: sharing works"
