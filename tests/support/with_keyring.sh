#!/usr/bin/env bash
# Runs a command with a private session bus and an unlocked desktop keyring (gnome-keyring's
# Secret Service), in a home of its own so no keyring of the caller is read or written. Exits 77
# (ctest's "skipped") where the session bus or gnome-keyring is not installed.
#
#   with_keyring.sh COMMAND [ARGS...]
set -eu
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with_keyring: $tool is not installed" >&2
    exit 77
  fi
done
dir=$(mktemp -d /tmp/files-keyring.XXXXXX)
trap 'rm -rf "$dir"' EXIT
export HOME="$dir/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$dir/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
status=0
# The bus daemon's complaint about raising its descriptor limit is noise here.
dbus-run-session -- sh -c '
  printf "keyring-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 77
  exec "$@"' with_keyring "$@" 2> >(grep -v "Failed to set fd limit" >&2) || status=$?
exit "$status"
