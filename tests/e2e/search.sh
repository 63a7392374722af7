#!/usr/bin/env bash
# Collaborative search end to end on the workspace simulator: the window reads the demo
# workspace's record index (published by the simulator on the mount's root), `files-ctl search`
# finds a record by a folded query, and invoking the result's address opens the record's folder
# with the record selected. Then a person does the same at the window: Primary+F, typing, Enter.
source "$(dirname "$0")/lib.sh"
e2e_workspace_setup "$@"

# The simulator runs the program as its child, so the window is found by its title.
"$sim" serve --backing "$backing" --mount "$mount" --scenario demo \
  -- "$program" --automation-socket "$socket" >"$E2E_DIR/app.log" 2>&1 &
E2E_APP=$!
E2E_PIDS+=("$E2E_APP")
e2e_wait_window --name '^Files$'
e2e_connect "$ctl" "$socket"
e2e_expect "the window opens on the workspace" '.directory' "$mount"

# The index loads a page at a time in the background; the query is asked until it answers.
found() { e2e_ctl search "DESIGN brïef" | jq -e '.items[0].title == "Design brief.txt"' >/dev/null; }
e2e_expect_true "the search finds the record, case and accents folded" found
item=$(e2e_ctl search "design brief" | jq -c '.items[0]')
echo "the result: $item"
[ "$(jq -r .action <<<"$item")" = "files.reveal-record" ] || { echo "FAIL: not a record" >&2; exit 1; }
address=$(jq -r .address <<<"$item")

e2e_ctl invoke "$address" navigate >/dev/null
e2e_expect "revealing opens the record's folder" '.directory' "$mount/Documents"
e2e_expect "the record is selected" '.selected_names | join(",")' "Design brief.txt"

# At the window: back to the root, Primary+F opens the search field, the results drop down as
# the name is typed, and Enter reveals the best one.
xdotool key --window "$E2E_WINDOW" BackSpace
e2e_expect "back in the workspace root" '.directory' "$mount"
xdotool key --window "$E2E_WINDOW" ctrl+f
field_shows() {
  e2e_ctl accessibility | jq -e --arg n "$1" '
    [.. | objects | select(.role? == "combo_box")][0] | .. | objects
    | select(.role? == "list_item" and .name? == $n)' >/dev/null
}
xdotool type --window "$E2E_WINDOW" --delay 40 "design bri"
e2e_expect_true "the field lists the record as it is typed" field_shows "Design brief.txt"
e2e_screenshot "$E2E_DIR/search-field.png"
xdotool key --window "$E2E_WINDOW" Return
e2e_expect "Enter opens the record's folder" '.directory' "$mount/Documents"
e2e_expect "and selects the record" '.selected_names | join(",")' "Design brief.txt"

# Type-ahead in the list: the first letters of a name select it.
xdotool type --window "$E2E_WINDOW" --delay 40 "quar"
e2e_expect "type-ahead selects the entry it matches" '.selected_names | join(",")' \
  "Quarterly report.md"
