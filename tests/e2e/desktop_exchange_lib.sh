# Two Files windows side by side, each with its own automation socket, for the tests that
# exchange files between applications. Source after lib.sh.

# e2e_two_windows PROGRAM CTL LEFT_FOLDER RIGHT_FOLDER: LEFT_WINDOW/LEFT_SOCKET and
# RIGHT_WINDOW/RIGHT_SOCKET name them; the left one sits at x 0, the right one at x 640.
e2e_two_windows() {
  local program="$1" ctl="$2" left="$3" right="$4"
  LEFT_SOCKET="$E2E_DIR/left.sock"
  RIGHT_SOCKET="$E2E_DIR/right.sock"
  e2e_start "$program" --automation-socket "$LEFT_SOCKET" "$left"
  LEFT_WINDOW="$E2E_WINDOW"
  mv "$E2E_DIR/app.log" "$E2E_DIR/left.log"
  "$program" --automation-socket "$RIGHT_SOCKET" "$right" >"$E2E_DIR/right.log" 2>&1 &
  E2E_APP=$!
  E2E_PIDS+=("$E2E_APP")
  for _ in $(seq 1 150); do
    RIGHT_WINDOW=$(xdotool search --onlyvisible --pid "$E2E_APP" 2>/dev/null | head -n 1 || true)
    [ -n "$RIGHT_WINDOW" ] && break
    sleep 0.1
  done
  [ -n "$RIGHT_WINDOW" ] || { echo "the second window did not appear" >&2; cat "$E2E_DIR/right.log" >&2; return 1; }
  xdotool windowsize "$LEFT_WINDOW" 620 700 windowmove "$LEFT_WINDOW" 0 0
  xdotool windowsize "$RIGHT_WINDOW" 620 700 windowmove "$RIGHT_WINDOW" 640 0
  e2e_connect "$ctl" "$LEFT_SOCKET"
  e2e_connect "$ctl" "$RIGHT_SOCKET"
}

# Makes later e2e_* calls speak to the left or the right window.
e2e_use() {
  if [ "$1" = left ]; then
    E2E_WINDOW="$LEFT_WINDOW" E2E_SOCKET="$LEFT_SOCKET"
  else
    E2E_WINDOW="$RIGHT_WINDOW" E2E_SOCKET="$RIGHT_SOCKET"
  fi
}

# Clicks an item of the window in use, by its accessible name.
e2e_click_item() {
  local x y
  read -r x y < <(e2e_centre "$1" list_item)
  xdotool mousemove --window "$E2E_WINDOW" "$x" "$y" click 1
}
