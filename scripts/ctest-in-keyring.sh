#!/usr/bin/env bash
# Runs ctest in the current D-Bus session after unlocking a throwaway gnome-keyring.
#   ctest-in-keyring.sh <build folder> [more ctest arguments]
set -euo pipefail
dir=$1
shift
exec bash "$(dirname "$0")/in-keyring.sh" \
  ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
