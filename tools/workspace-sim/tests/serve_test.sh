#!/usr/bin/env bash
# The command line: --help names every scenario; serve mounts, answers, and unmounts on
# SIGTERM; a second serve after kill -9 starts over the stale mount.
set -euo pipefail
sim="$1"
[ -r /dev/fuse ] || { echo "no /dev/fuse here"; exit 77; }

help="$("$sim" --help)"
for name in demo text-conflict text-conflict-overlap online-only-image slow-download refuse-ebusy refuse-eacces; do
  grep -q "$name" <<<"$help" || { echo "--help does not list $name"; exit 1; }
done

dir="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  fusermount3 -uz "$dir/m" 2>/dev/null || true
  rm -rf "$dir"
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
kill -9 "$pid"; wait "$pid" 2>/dev/null || true

"$sim" serve --backing "$dir/b" --mount "$dir/m" >"$dir/log" 2>&1 &
pid=$!
wait_mounted
kill -TERM "$pid"; wait "$pid"; pid=""
grep -q " $dir/m " /proc/mounts && { echo "still mounted after SIGTERM"; exit 1; }
echo "serve: ok"
