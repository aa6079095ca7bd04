#!/usr/bin/env bash
# Runs a command in the current D-Bus session after unlocking a throwaway gnome-keyring, with HOME
# and the XDG folders in a throwaway folder as well.
#   dbus-run-session -- bash scripts/in-keyring.sh <command> [arguments]
set -euo pipefail
keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
export HOME=$keyring_home XDG_DATA_HOME=$keyring_home/.local/share XDG_RUNTIME_DIR=$keyring_home/run
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The keyring is created on the fly; its password only guards this throwaway folder.
eval "$(printf 'pellworth-test' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL
export QT_QPA_PLATFORM=offscreen
"$@"
