#!/usr/bin/env bash
# Configures and builds Pellworth into build/<type> (Debug unless BUILD_TYPE says otherwise).
# The build's own output goes to stderr, so callers can take the folder from stdout and a
# compiler error is still seen.
set -euo pipefail
cd "$(dirname "$0")/.."
type=${BUILD_TYPE:-Debug}
dir=build/$(echo "$type" | tr '[:upper:]' '[:lower:]')
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" >&2
echo "$dir"
