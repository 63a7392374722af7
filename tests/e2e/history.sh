#!/usr/bin/env bash
# Version history end to end on the workspace simulator: a file written 40 times through the
# mount, its history opened from the automation catalog, paged through, the previous version
# compared with the current one, a restore refused after another program wrote the file (its
# edit stays), restored (the file and its history change) and the restore undone (the content
# is back). Read back through the accessibility tree, the file itself and its
# history attribute, with a screenshot of each screen.
source "$(dirname "$0")/lib.sh"
e2e_workspace_setup "$@"
file="$mount/Brief.txt"
shots="${E2E_KEEP:-}"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
revision() { printf '# Brief\n\nRevision %d\nThe plan stays the same.\n' "$1"; }
total_versions() {
  getfattr --absolute-names --only-values -n user.vask.history "$file" | jq -r '.total_versions'
}
shot() {
  sleep 0.3 # let the frame reach the server
  e2e_screenshot "$E2E_DIR/$1.png"
  [ "$(e2e_colour_count "$E2E_DIR/$1.png")" -gt 1 ] || fail "the $1 screen is blank"
  if [ -n "$shots" ]; then cp "$E2E_DIR/$1.png" "$shots-$1.png"; fi
}

# The file's 40 versions: made through the mount (the first), then written 39 times over.
"$sim" serve --backing "$backing" --mount "$mount" >"$E2E_DIR/sim.log" 2>&1 &
sim_pid=$!
E2E_PIDS+=("$sim_pid")
e2e_wait_mounted
revision 1 >"$file"
for n in $(seq 2 40); do
  revision "$n" >"$E2E_DIR/next.txt"
  cp "$E2E_DIR/next.txt" "$file"
done
versions=$(total_versions)
echo "the file has $versions versions"
kill -TERM "$sim_pid"
wait "$sim_pid"

e2e_start_with_input "" "$sim" serve --backing "$backing" --mount "$mount" \
  -- "$program" --automation-socket "$socket" "$mount"
e2e_connect "$ctl" "$socket"
e2e_expect "the window opens on the workspace" '.directory' "$mount"

id=$(e2e_ctl resources | jq -r '[.resource.children[] | select(.label == "Brief.txt")][0].id')
e2e_ctl action files.entry-command navigate "[\"history\",\"$id\"]" >/dev/null ||
  fail "the history action was refused"
tree() { e2e_ctl accessibility; }
rows() { tree | jq '[.. | objects | select(.role? == "list" and .name? == "Version timeline") | .children[]] | length'; }
has_node() { tree | jq -e --arg n "$1" '[.. | objects | select(.name? == $n)] | length > 0' >/dev/null; }
has_text() {
  tree | jq -e --arg n "$1" \
    '[.. | objects | select([.name?, .description?, .value?] | map(. // "") | any(contains($n)))] | length > 0' >/dev/null
}
# The window's accessible value is its status text, which carries the notice.
notice_is() { tree | jq -r '[.. | objects | select(.role? == "window") | .value][0]' | grep -q "$1"; }

e2e_expect_true "the history screen opens on the file" has_node "Version History — Brief.txt"
e2e_expect_true "it counts every version" has_text "$versions versions, 1 current head"
rows_are() { [ "$(rows)" = "$1" ]; }
e2e_expect_true "the first page lists 16 versions" rows_are 16
e2e_expect_true "the newest version is shown" has_text "Revision 40"
shot history-timeline

older="vask.control:files.history_older#invoke"
e2e_ctl invoke "$older" effect >/dev/null || fail "no older page offered"
e2e_expect_true "the second page follows" rows_are 32
e2e_ctl invoke "$older" effect >/dev/null || fail "no third page offered"
e2e_expect_true "every version is listed" rows_are "$versions"
shot history-paged

# The previous version, compared with the current one.
xdotool key --window "$E2E_WINDOW" Home Down
e2e_expect_true "the previous version is previewed" has_text "Revision 39"
e2e_ctl invoke "vask.control:files.history_compare#invoke" effect >/dev/null || fail "no compare"
e2e_expect_true "the comparison marks the removed line" has_text "Removed: Revision 39"
e2e_expect_true "and the added line" has_text "Added: Revision 40"
shot history-compare

content_is() { [ "$(cat "$file")" = "$(revision "$1")" ]; }

# Another program writes the file while the screen is open: restoring the version chosen from
# the history as it was read is refused, and the newer edit stays.
revision 41 >"$E2E_DIR/next.txt"
cp "$E2E_DIR/next.txt" "$file"
e2e_ctl invoke "vask.control:files.history_restore#invoke" effect >/dev/null || fail "no restore"
e2e_expect_true "a restore over an unseen edit is refused" \
  notice_is "the file changed since its history was read; check the versions again"
e2e_expect_true "the other program's edit stays" content_is 41
e2e_expect_true "the timeline is read again and shows the edit" has_text "Revision 41"
shot history-refused

# Restore it: the file and its history change.
xdotool key --window "$E2E_WINDOW" Home Down Down
e2e_expect_true "the version before the edit is chosen again" has_text "Revision 39"
e2e_ctl invoke "vask.control:files.history_restore#invoke" effect >/dev/null || fail "no restore"
e2e_expect_true "the restore is reported" notice_is "Version restored" ||
  fail "the window says: $(tree | jq -r '.value')"
e2e_expect_true "the file has the previous content" content_is 39
more_versions() { [ "$(total_versions)" -gt "$versions" ]; }
e2e_expect_true "the restore is a version of its own" more_versions
e2e_expect_true "the timeline shows it" has_text "Restored"
shot history-restored

# Undo the restore: the content is back.
e2e_ctl invoke "vask.control:files.history_undo#invoke" effect >/dev/null || fail "no undo"
e2e_expect_true "the undo is reported" notice_is "Restore undone"
e2e_expect_true "the file has its content back" content_is 41
shot history-undone

xdotool key --window "$E2E_WINDOW" Escape
e2e_expect_true "Escape closes the history screen" has_node "Brief.txt"
echo "e2e: the history was read, paged, compared, a restore over a newer edit refused, restored and the restore undone"
