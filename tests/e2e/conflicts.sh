#!/usr/bin/env bash
# Conflicts end to end on the workspace simulator, the way a person resolves them: text files
# edited here and on Grace's desktop show the conflict badge; a merge of separate lines is
# reviewed, found safe and applied (the file holds both changes and the conflict is gone); a
# merge of the same line is reviewed and refused with no apply button; "Keep Both" keeps
# Grace's version beside the file and "Use Version from …" takes it over. A resolution sent by
# an automation client that the filesystem refuses fails that client's action. Every step is
# read back from the file, its history attribute and the accessibility tree, with screenshots
# (kept as E2E_KEEP-NAME.png when E2E_KEEP is set).
source "$(dirname "$0")/lib.sh"
e2e_workspace_setup "$@"
shots="${E2E_KEEP:-}"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
shot() {
  sleep 0.3 # let the frame reach the server
  e2e_screenshot "$E2E_DIR/$1.png"
  [ "$(e2e_colour_count "$E2E_DIR/$1.png")" -gt 1 ] || fail "the $1 screen is blank"
  if [ -n "$shots" ]; then cp "$E2E_DIR/$1.png" "$shots-$1.png"; fi
}

history_of() { getfattr --absolute-names --only-values -n user.vask.history "$1"; }
open_conflicts() { history_of "$1" | jq '[.conflicts[] | select(.status == "Open")] | length'; }
# The open conflict's id, and Grace's version in it: the one whose content the file does not
# have, with the fingerprint of its author device (the first 6 bytes of the key in hex).
conflict_of() { history_of "$1" | jq -r '[.conflicts[] | select(.status == "Open")][0].id'; }
incoming_of() {
  local hash
  hash=$(sha256sum "$1" | cut -d' ' -f1)
  history_of "$1" | jq -r --arg hash "$hash" '
    def hex: map(. as $b | "0123456789abcdef" | .[$b / 16 | floor:($b / 16 | floor) + 1] +
      .[$b % 16:$b % 16 + 1]) | join("");
    ([.conflicts[] | select(.status == "Open")][0].versions) as $ids
    | [.versions[] | select(.id as $id | $ids | index($id))
       | select((.content_hash | hex) != $hash)][0]
    | "\(.id) \(.actor.device[0:6] | hex)"'
}
dialog() { e2e_ctl accessibility | jq -c '[.. | objects | select(.role? == "dialog")][0]'; }
dialog_lines() { dialog | jq -r '.children[]? | select(.role == "static_text") | .name'; }
dialog_says() { dialog_lines | grep -qxF "$1"; }
apply_offered() {
  dialog | jq -e '[.children[]? | select(.role == "button" and .name == "Apply Safe Merge")] |
    length == 1' >/dev/null
}
no_dialog() { [ "$(dialog)" = "null" ]; }
content_is() { [ "$(cat "$1")" = "$(printf '%b' "$2")" ]; }
resolved() { [ "$(open_conflicts "$1")" = 0 ]; }
listed() {
  e2e_ctl accessibility | jq -e --arg n "$1" \
    '[.. | objects | select(.role? == "list_item" and .name? == $n)] | length == 1' >/dev/null
}
badge_read_out() {
  e2e_ctl accessibility | jq -e --arg n "$1" \
    '[.. | objects | select(.role? == "list_item" and .name? == $n)][0].description |
     contains("Version conflict")' >/dev/null
}

# The choices name who made the other version from the identity directory the simulator writes.
who="Grace Hopper on Grace's desktop"
notes="$mount/Notes/meeting-notes.txt"
overlap="$mount/Notes/overlapping-notes.txt"
e2e_start_on_workspace "$mount/Notes" --scenario text-conflict --scenario text-conflict-overlap
[ "$(open_conflicts "$notes")" = 1 ] || fail "the simulator made no conflict in $notes"
e2e_expect_true "the notes in conflict are read out as such" badge_read_out meeting-notes.txt
shot conflicts-listed

# Separate lines: the review finds the merge safe and offers to apply it.
read -r incoming device < <(incoming_of "$notes")
[ -n "$device" ] && [ "$incoming" != null ] || fail "no incoming version in the notes' history"
conflict=$(conflict_of "$notes")
e2e_open_menu_on meeting-notes.txt
e2e_menu_open "Resolve Conflict"
offers_all() {
  e2e_ctl accessibility | jq -r '.. | objects | select(.role? == "menu_item") | .name' >"$E2E_DIR/menu"
  grep -qxF "Conflict ${conflict:0:8}: Keep Current Version" "$E2E_DIR/menu" &&
    grep -qxF "Conflict ${conflict:0:8}: Use Version from $who" "$E2E_DIR/menu" &&
    grep -qxF "Review Merge · $who" "$E2E_DIR/menu" &&
    grep -qxF "Keep Both · $who" "$E2E_DIR/menu"
}
e2e_expect_true "the menu offers each resolution, named by conflict and person" offers_all
e2e_menu_reveal "Keep Both · $who" >/dev/null
shot conflicts-menu
e2e_menu_click "Review Merge · $who"
e2e_expect_true "the review sheet opens on the file" dialog_says "Review Merge — meeting-notes.txt"
e2e_expect_true "the merge is found safe" dialog_says "Both changes can be merged safely"
three_lines() {
  [ "$(dialog_lines | sed '1,2d' | wc -l)" = 3 ] &&
    dialog_lines | tail -n 1 | grep -qF "The merge is recorded in the version history"
}
e2e_expect_true "it shows the explanation, the changes and how to undo" three_lines
e2e_expect_true "and offers to apply the merge" apply_offered
shot conflicts-review-safe

e2e_click "Apply Safe Merge" button
merged='Meeting notes: spring planning\n\n- Attendees: Ada, Grace, Alan, Margaret\n'
merged+='- Budget: approved as drafted\n\n- Timeline: beta in April, release in May\n'
merged+='- Open questions: translations\n- Next meeting: Friday at nine, room 4'
e2e_expect_true "the merge is done with a signed entry" \
  e2e_notice_shows "Conflict resolved with a signed history entry"
e2e_expect_true "the review closes" no_dialog
e2e_expect_true "the file holds both changes" content_is "$notes" "$merged"
e2e_expect_true "the conflict is gone" resolved "$notes"
history_of "$notes" | jq -e --arg id "$conflict" \
  '.conflicts[] | select(.id == $id) | .resolution.strategy == "Merge"' >/dev/null ||
  fail "the workspace did not record a merge"
shot conflicts-merged

# The same line on both sides: the review refuses, and nothing can be applied.
read -r incoming device < <(incoming_of "$overlap")
before=$(cat "$overlap")
e2e_open_menu_on overlapping-notes.txt
e2e_menu_open "Resolve Conflict"
e2e_menu_click "Review Merge · $who"
e2e_expect_true "overlapping changes need review" dialog_says "These changes need your review"
e2e_expect_true "the sheet says nothing will be merged" dialog_says \
  "Nothing will be merged. You can keep both versions or choose one from the file’s context menu."
apply_refused() { ! apply_offered; }
e2e_expect_true "no apply button is offered" apply_refused
shot conflicts-review-overlap
xdotool key --window "$E2E_WINDOW" Escape
e2e_expect_true "Escape closes the review" no_dialog
[ "$(cat "$overlap")" = "$before" ] || fail "the refused review changed the file"
[ "$(open_conflicts "$overlap")" = 1 ] || fail "the refused review resolved the conflict"

# Keep both: Grace's version is kept beside the file, named after her device.
e2e_open_menu_on overlapping-notes.txt
e2e_menu_open "Resolve Conflict"
e2e_menu_click "Keep Both · $who"
e2e_expect_true "keeping both is done with a signed entry" \
  e2e_notice_shows "Conflict resolved with a signed history entry"
copy="$mount/Notes/overlapping-notes (Grace's desktop).txt"
copy_kept() { [ -f "$copy" ]; }
e2e_expect_true "Grace's version is kept beside the file" copy_kept
theirs='Release checklist\n\n- Freeze on the 10th, after the audit\n\n- Sign the packages\n'
theirs+='- Announce the release'
ours='Release checklist\n\n- Freeze on the 5th\n\n- Sign the packages\n- Announce the release'
content_is "$copy" "$theirs" || fail "the copy does not hold Grace's version: $(cat "$copy")"
content_is "$overlap" "$ours" || fail "the file lost its own version: $(cat "$overlap")"
e2e_expect_true "the conflict is gone" resolved "$overlap"
e2e_expect_true "the copy is listed" listed "overlapping-notes (Grace's desktop).txt"
shot conflicts-kept-both
e2e_stop_workspace

# Use the other version, on a workspace of its own with the same overlapping edit.
backing="$E2E_DIR/use-other/backing"
mount="$E2E_DIR/use-other/Workspace"
overlap="$mount/Notes/overlapping-notes.txt"
mkdir -p "$backing" "$mount"
e2e_start_on_workspace "$mount/Notes" --scenario text-conflict-overlap
read -r incoming device < <(incoming_of "$overlap")
e2e_open_menu_on overlapping-notes.txt
e2e_menu_open "Resolve Conflict"
e2e_menu_click "Conflict $(conflict_of "$overlap" | cut -c1-8): Use Version from $who"
e2e_expect_true "using the other version is done with a signed entry" \
  e2e_notice_shows "Conflict resolved with a signed history entry"
e2e_expect_true "the file holds Grace's version" content_is "$overlap" "$theirs"
e2e_expect_true "the conflict is gone" resolved "$overlap"
[ "$(find "$mount/Notes" -type f | wc -l)" = 1 ] || fail "using the other version left a copy"
shot conflicts-used-other
e2e_stop_workspace

# An automation client resolves through the catalog; the filesystem refuses every control
# write here, and the client's action fails with the refusal.
backing="$E2E_DIR/refused/backing"
mount="$E2E_DIR/refused/Workspace"
notes="$mount/Notes/meeting-notes.txt"
mkdir -p "$backing" "$mount"
e2e_start_on_workspace "$mount/Notes" --scenario text-conflict --scenario refuse-eacces
listed=$(e2e_ctl resources | jq -c '[.resource.children[] | select(.label == "meeting-notes.txt")][0]')
entry=$(jq -r '.id' <<<"$listed")
name=$(jq -r '[.actions[] | select(.name | startswith("resolve-use-other-")) | .name][0]' <<<"$listed")
[ "$name" != null ] || fail "the catalog offers no resolution: $listed"
started=$(e2e_ctl invoke "$entry#$name" effect) || fail "the resolution was refused: $started"
handle=$(jq -r '.handle' <<<"$started")
jq -e '.outcome == "pending"' <<<"$started" >/dev/null ||
  fail "the action did not wait for the filesystem: $started"
finished() {
  e2e_ctl complete "$handle" >"$E2E_DIR/completion" 2>&1 || true
  jq -e '.completion != null' "$E2E_DIR/completion" >/dev/null 2>&1
}
e2e_expect_true "the action is completed when the filesystem answers" finished
jq -e '.completion.code == "files.history_failed" and
       (.completion.text | startswith("Could not resolve the conflict: Permission denied"))' \
  "$E2E_DIR/completion" >/dev/null || fail "the completion is $(cat "$E2E_DIR/completion")"
echo "ok: the client is told the resolution failed"
e2e_expect_true "the window says so too" \
  e2e_notice_shows "Could not resolve the conflict: Permission denied"
[ "$(open_conflicts "$notes")" = 1 ] || fail "the refused resolution resolved the conflict"
shot conflicts-refused
e2e_stop_workspace
echo "e2e: conflicts were merged after review, refused, kept both, resolved and failed"
