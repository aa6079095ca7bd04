#!/usr/bin/env bash
# Configures and builds Pellworth into build/<type> (Debug unless BUILD_TYPE says otherwise):
# everything, or only the target BUILD_TARGET names and what it links. PELLWORTH_BUILD_JOBS limits
# the compilers run at once (default: one per processor).
# The build's own output goes to stderr, so callers can take the folder from stdout and a
# compiler error is still seen.
set -euo pipefail
cd "$(dirname "$0")/.."
type=${BUILD_TYPE:-Debug}
dir=build/$(echo "$type" | tr '[:upper:]' '[:lower:]')
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$dir" --parallel "${PELLWORTH_BUILD_JOBS:-$(nproc)}" ${BUILD_TARGET:+--target "$BUILD_TARGET"} >&2
echo "$dir"
