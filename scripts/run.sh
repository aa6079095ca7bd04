#!/usr/bin/env bash
# Installs what is needed, builds the application (only it and what it links) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=$(BUILD_TYPE=Release BUILD_TARGET=Pellworth bash scripts/build.sh | tail -n 1)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Pellworth under a virtual X server (xvfb-run)." >&2
  echo "To see the window, run this on a desktop session, or: xvfb-run -a $dir/Classes/Pellworth" >&2
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$dir/Classes/Pellworth" "$@"
fi
exec "$dir/Classes/Pellworth" "$@"
