#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test, each in a process of its own
# (ctest). scripts/shuffled-tests.sh runs them again in one process per program, in a random order.
# The tests run inside a private D-Bus session with an unlocked keyring, so the
# Keychain tests never see a real user's secrets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=$(bash scripts/build.sh -DPELLWORTH_DEBUG_INFO=lines | tail -n 1)
exec dbus-run-session -- bash scripts/ctest-in-keyring.sh "$dir"
