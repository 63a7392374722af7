#!/usr/bin/env bash
# A received share end to end on the workspace simulator: the desktop starts Files with
# "--open-share-stdin" and writes a shared-file link to its standard input; the simulator's
# received-file service (handed down as VASK_SERVICE_FD_VASK_FS by `workspace-sim serve`)
# admits the link against the workspace's grants, and the window opens on the shared file's
# folder inside the mount with "Received shared file". Read back through the automation
# snapshot, the accessibility tree and a screenshot.
source "$(dirname "$0")/lib.sh"
e2e_workspace_setup "$@"


# A first run writes the demo content; the link someone was sent is the active link grant of
# the design brief, as its share projection lists it. The grants outlive the run.
"$sim" serve --backing "$backing" --mount "$mount" --scenario demo >"$E2E_DIR/sim.log" 2>&1 &
sim_pid=$!
E2E_PIDS+=("$sim_pid")
e2e_wait_mounted
grant=$(getfattr --absolute-names --only-values -n user.vask.share "$mount/Documents/Design brief.txt" |
  jq -r '[.grants[] | select(.subject.kind == "bearer_link" and .status == "active")][0].grant_id')
link="vask://shared-file/$grant"
kill -TERM "$sim_pid"
wait "$sim_pid"
echo "the link: $link"

e2e_start_with_input "$link" \
  "$sim" serve --backing "$backing" --mount "$mount" \
  -- "$program" --open-share-stdin --automation-socket "$socket" "$E2E_DIR/ignored"
e2e_connect "$ctl" "$socket"

e2e_expect "the window opens on the shared file's folder in the mount" '.directory' "$mount/Documents"
e2e_centre "Design brief.txt" list_item >/dev/null
e2e_expect_true "the notice says the shared file was received" e2e_notice_shows "Received shared file"
redeemed() {
  getfattr --absolute-names --only-values -n user.vask.share "$mount/Documents/Design brief.txt" |
    jq -e --arg id "$grant" '.grants[] | select(.grant_id == $id) | .redemptions == 4' >/dev/null
}
e2e_expect_true "the admission counted one more use of the link" redeemed

sleep 0.3  # let the frame with the notice reach the server
e2e_screenshot "$E2E_DIR/received.png"
if [ -n "${E2E_KEEP:-}" ]; then cp "$E2E_DIR/received.png" "$E2E_KEEP"; fi

# Closing Files ends the simulator: the services stop and the workspace is unmounted.
kill "$(pgrep -P "$E2E_APP" -x file-explorer)"
wait "$E2E_APP" || true
if grep -q " $mount " /proc/mounts; then echo "FAIL: still mounted after Files closed" >&2; exit 1; fi
echo "ok: closing Files unmounted the workspace"

# A service that never answers: the admission gives up after its time limit and the window
# still opens, on its usual start folder (the workspace root), with the no-response notice.
started=$(date +%s)
e2e_start_with_input "$link" \
  "$sim" serve --backing "$backing" --mount "$mount" --fault received=silent \
  -- "$program" --open-share-stdin --automation-socket "$socket"
e2e_connect "$ctl" "$socket"
echo "the window opened after $(($(date +%s) - started)) s"
e2e_expect "it opens on the start folder" '.directory' "$mount"
e2e_expect_true "a silent service ends in its notice" e2e_notice_shows "Received-file service did not answer"
if [ -n "${E2E_KEEP:-}" ]; then e2e_screenshot "${E2E_KEEP%.png}-silent.png"; fi
echo "e2e: the received share opened in the mount with its notice, and without an answer too"
