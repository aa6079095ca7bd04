#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
# The tests run inside a private D-Bus session with an unlocked keyring, so the
# Keychain tests never see a real user's secrets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=$(bash scripts/build.sh -DPELLWORTH_DEBUG_INFO=lines | tail -n 1)
exec dbus-run-session -- bash scripts/ctest-in-keyring.sh "$dir"
