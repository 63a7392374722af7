#!/usr/bin/env bash
# Drag and drop between applications: a file dragged out of one Files window is handed to the
# desktop as a drag when the pointer leaves the window, and let go over a folder of another
# Files window (a second process), which copies it there (with Shift held, moves it); the
# drag's trace is in the log.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/desktop_exchange_lib.sh"
program="$1"
ctl="$2"
e2e_setup
export VASK_LOG=debug

left="$E2E_DIR/From here"
right="$E2E_DIR/To there"
mkdir -p "$left" "$right/Inbox"
echo "alpha" >"$left/a b.txt"
echo "beta" >"$left/b.txt"
e2e_two_windows "$program" "$ctl" "$left" "$right"

# The window's top-left corner on the screen: "x y".
corner() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}'; }

# drag_between NAME TARGET [KEY]: presses on the left window's item NAME and lets go over the
# right window's item TARGET, moving in steps the way a hand would, holding KEY (if given) from
# the moment the pointer leaves the left window.
drag_between() {
  local name="$1" target="$2" key="${3:-}" lx ly rx ry x0 y0 x1 y1 i
  read -r lx ly < <(corner "$LEFT_WINDOW")
  read -r rx ry < <(corner "$RIGHT_WINDOW")
  e2e_use left
  read -r x0 y0 < <(e2e_centre "$name" list_item)
  e2e_use right
  read -r x1 y1 < <(e2e_centre "$target" list_item)
  x0=$((x0 + lx)) y0=$((y0 + ly)) x1=$((x1 + rx)) y1=$((y1 + ry))
  xdotool mousemove "$x0" "$y0" mousedown 1
  for i in $(seq 1 16); do
    xdotool mousemove $((x0 + (x1 - x0) * i / 16)) $((y0 + (y1 - y0) * i / 16))
    [ "$i" = 10 ] && [ -n "$key" ] && xdotool keydown "$key"
    sleep 0.1
  done
  for i in 1 2 3; do xdotool mousemove $((x1 + i)) "$y1"; sleep 0.2; done
  xdotool mouseup 1
  [ -n "$key" ] && xdotool keyup "$key"
  sleep 0.3
}

# What both programs logged, when a check fails.
trap 'echo "--- left:" >&2; cat "$E2E_DIR/left.log" >&2; echo "--- right:" >&2; cat "$E2E_DIR/right.log" >&2; e2e_teardown' EXIT

drag_between "a b.txt" Inbox
e2e_expect_true "the other window receives the drop" \
  grep -q "files let go over the window" "$E2E_DIR/right.log"
e2e_expect_true "the dragged file is copied into the folder it was let go over" \
  test -f "$right/Inbox/a b.txt"
[ "$(cat "$right/Inbox/a b.txt")" = alpha ] && [ -f "$left/a b.txt" ] ||
  { echo "FAIL: the file was not copied" >&2; exit 1; }
grep -q "drag begins" "$E2E_DIR/left.log" ||
  { echo "FAIL: no 'drag begins' in the log" >&2; exit 1; }
grep -q "carrying the drag out of this app as a client drag" "$E2E_DIR/left.log" ||
  { echo "FAIL: the drag was not carried out" >&2; exit 1; }

# With Shift held the file moves: it leaves the first window's folder.
drag_between b.txt Inbox shift
e2e_expect_true "a Shift-drag moves the file" test -f "$right/Inbox/b.txt"
e2e_expect_true "the moved file is gone from where it was" test ! -e "$left/b.txt"
[ "$(cat "$right/Inbox/b.txt")" = beta ] || { echo "FAIL: the moved file changed" >&2; exit 1; }
trap e2e_teardown EXIT
echo "e2e: files dragged from one window to another are copied, or with Shift moved"
