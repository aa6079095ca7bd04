#!/usr/bin/env bash
# Runs a program on a display of its own: a virtual X server (Xvfb) framed by a window manager
# (openbox), both started here and stopped by their ids when the program ends. For the tests that
# send keys from the X server (xdotool): those take Qt's shortcut path, which QTest's key events
# skip. Any DISPLAY of the caller is left alone.
#   under-x11.sh <program> [arguments]
set -euo pipefail
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "under-x11.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
scratch=$(mktemp -d)
server=
manager=
stop() {
  [ -z "$manager" ] || kill "$manager" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap stop EXIT

# The server picks a display no one uses and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/server.log" &
server=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$scratch/server.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$scratch/display" ] || { echo "under-x11.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$scratch/display")
unset WAYLAND_DISPLAY

openbox --sm-disable >"$scratch/manager.log" 2>&1 &
manager=$!
# The manager is up once it names the current desktop.
for _ in $(seq 100); do
  xdotool get_desktop >/dev/null 2>&1 && break
  sleep 0.05
done

status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
