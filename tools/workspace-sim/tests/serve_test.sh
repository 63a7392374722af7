#!/usr/bin/env bash
# The command line: --help names every scenario, service and fault mode, and a wrong fault is
# refused; serve mounts, publishes its share socket, hands a command its services, and
# unmounts on SIGTERM; a second serve after kill -9 starts over the stale mount.
set -euo pipefail
sim="$1"
[ -r /dev/fuse ] || { echo "no /dev/fuse here"; exit 77; }

help="$("$sim" --help)"
for name in demo text-conflict text-conflict-overlap online-only-image slow-download refuse-ebusy refuse-eacces; do
  grep -q "$name" <<<"$help" || { echo "--help does not list $name"; exit 1; }
done
for name in share received nearby silent close-mid-frame close-before-answer oversize-frame \
  trailing-byte empty-frame refuse-CODE VASK_SERVICE_FD_VASK_FS VASK_SERVICE_FD_NEARBY VASK_TRUSTED_IDENTITIES; do
  grep -q -- "$name" <<<"$help" || { echo "--help does not name $name"; exit 1; }
done
status=0
"$sim" serve --backing /nonexistent --mount /nonexistent --fault printer=silent 2>/dev/null || status=$?
[ "$status" = 2 ] || { echo "an unknown service's fault was not refused ($status)"; exit 1; }

dir="$(mktemp -d)"
pid=""
runtime=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  fusermount3 -uz "$dir/m" 2>/dev/null || true
  rm -rf "$dir"
  # What the killed simulator could not remove: its sockets and identity file.
  [ -n "$runtime" ] && rm -rf "$runtime"
}
trap cleanup EXIT
mkdir "$dir/b" "$dir/m"

wait_mounted() {
  for _ in $(seq 100); do
    getfattr --absolute-names -n user.vask.record-id "$dir/m" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "the workspace was not mounted"; exit 1
}

"$sim" serve --backing "$dir/b" --mount "$dir/m" --scenario text-conflict >"$dir/log" 2>&1 &
pid=$!
wait_mounted
[ -f "$dir/m/Notes/meeting-notes.txt" ] || { echo "scenario content missing"; exit 1; }
for _ in $(seq 100); do
  runtime="$(sed -n 's|^  VASK_TRUSTED_IDENTITIES=\(.*\)/trusted-identities.json$|\1|p' "$dir/log")"
  [ -n "$runtime" ] && break
  sleep 0.05
done
kill -9 "$pid"; wait "$pid" 2>/dev/null || true

"$sim" serve --backing "$dir/b" --mount "$dir/m" >"$dir/log" 2>&1 &
pid=$!
wait_mounted
socket="$(getfattr --absolute-names --only-values -n user.vask.share-control "$dir/m")"
[ -S "$socket" ] || { echo "the share control names no socket: $socket"; exit 1; }
kill -TERM "$pid"; wait "$pid"; pid=""
[ -e "$socket" ] && { echo "the share socket outlived the simulator"; exit 1; }

# A command gets the workspace, its service descriptors and the identity file.
"$sim" serve --backing "$dir/b" --mount "$dir/m" -- sh -c '
  test "$VASK_WORKSPACE_ROOTS" = "$1" &&
  test -S "/proc/self/fd/$VASK_SERVICE_FD_VASK_FS" && test -S "/proc/self/fd/$VASK_SERVICE_FD_NEARBY" &&
  grep -q "\"schema_version\": 2" "$VASK_TRUSTED_IDENTITIES"' sh "$dir/m" >"$dir/log" 2>&1 ||
  { echo "the command was not given its workspace and services:"; cat "$dir/log"; exit 1; }
grep -q " $dir/m " /proc/mounts && { echo "still mounted after SIGTERM"; exit 1; }
echo "serve: ok"
