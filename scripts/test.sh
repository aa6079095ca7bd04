#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: each test in a process of its
# own (ctest), then each test program's tests in one process in a random order
# (scripts/shuffled-tests.sh), which fails a test that depends on the order of tests.
# The tests run inside a private D-Bus session with an unlocked keyring, so the
# Keychain tests never see a real user's secrets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=$(bash scripts/build.sh -DPELLWORTH_DEBUG_INFO=lines | tail -n 1)
dbus-run-session -- bash scripts/ctest-in-keyring.sh "$dir"
exec dbus-run-session -- bash scripts/in-keyring.sh bash scripts/shuffled-tests.sh "$dir"
