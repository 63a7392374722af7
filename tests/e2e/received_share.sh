#!/usr/bin/env bash
# A received share end to end: the desktop starts Files with "--open-share-stdin" and writes a
# shared-file link to its standard input; the received-file service (the workspace simulator's,
# handed down as VASK_SERVICE_FD_VASK_FS) admits it, and the window opens on the admitted
# file's folder with "Received shared file". Read back through the automation snapshot, the
# accessibility tree and a screenshot.
source "$(dirname "$0")/lib.sh"
program="$1"
ctl="$2"
services="$3"
e2e_setup

link="vask://share/5f1c0e2a9b7d4c3e8a6f2b1d0c9e8a7f"
mkdir -p "$E2E_DIR/shared-by-ada"
printf 'Quarterly figures\n' >"$E2E_DIR/shared-by-ada/Quarterly report.txt"
inbox="$E2E_DIR/Received"
socket="$E2E_DIR/automation.sock"
e2e_start_with_input "$link" \
  "$services" --received-inbox "$inbox" \
  --received-link "$link=$E2E_DIR/shared-by-ada/Quarterly report.txt" \
  -- "$program" --open-share-stdin --automation-socket "$socket" "$E2E_DIR/ignored"
e2e_connect "$ctl" "$socket"

e2e_expect "the window opens on the admitted file's folder" '.directory' "$inbox"
e2e_expect "the received file is listed" '.entry_count' 1
e2e_centre "Quarterly report.txt" list_item >/dev/null
# The window's accessible value is its status text, which carries the notice.
notice_shows() {
  e2e_ctl accessibility | jq -r '[.. | objects | select(.role? == "window") | .value][0]' |
    grep -q "Received shared file"
}
e2e_expect_true "the notice says the shared file was received" notice_shows

sleep 0.3  # let the frame with the notice reach the server
e2e_screenshot "$E2E_DIR/received.png"
if [ -n "${E2E_KEEP:-}" ]; then cp "$E2E_DIR/received.png" "$E2E_KEEP"; fi

# A service that never answers: the admission gives up after its time limit and the window
# still opens, on its usual start folder (the workspace root here), with the service's
# no-response notice.
mkdir -p "$E2E_DIR/workspace"
printf 'plan\n' >"$E2E_DIR/workspace/plan.txt"
export VASK_WORKSPACE_ROOTS="$E2E_DIR/workspace"
kill "$E2E_APP"
wait "$E2E_APP" 2>/dev/null || true
started=$(date +%s)
e2e_start_with_input "$link" \
  "$services" --received-inbox "$inbox" --received-fault silent \
  -- "$program" --open-share-stdin --automation-socket "$socket"
e2e_connect "$ctl" "$socket"
echo "the window opened after $(($(date +%s) - started)) s"
e2e_expect "it opens on the start folder" '.directory' "$E2E_DIR/workspace"
no_answer_shows() {
  e2e_ctl accessibility | jq -r '[.. | objects | select(.role? == "window") | .value][0]' |
    grep -q "Received-file service did not answer"
}
e2e_expect_true "a silent service ends in its notice" no_answer_shows
if [ -n "${E2E_KEEP:-}" ]; then e2e_screenshot "${E2E_KEEP%.png}-silent.png"; fi
echo "e2e: the received share opened with its notice, and without an answer too"
