#!/usr/bin/env bash
# The screenshot tour: builds (or reuses) the Release build, starts the application's real windows
# under a virtual X server at 1600x1000 on a throwaway profile (a small fixture catalog and
# collection, no network), once with a light and once with a dark palette, and saves a picture of
# every window and place in <out-folder>/light and <out-folder>/dark (the main window also at
# 1200x800 and 1024x700). At scale 2 it saves the main window as large as the screen and each
# secondary window in <out-folder>/light-scale2 and <out-folder>/dark-scale2. Then refreshes the
# README's pictures in docs/screenshots/.
#
#   bash scripts/screenshots.sh [out-folder]        (default: out/screenshots)
#
# PELLWORTH_BUILD_DIR picks another build folder (e.g. build/debug).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/out/screenshots}")
dir=$(realpath -m "${PELLWORTH_BUILD_DIR:-$root/build/release}")

if [ ! -f "$dir/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
cmake --build "$dir" --parallel "${PELLWORTH_BUILD_JOBS:-$(nproc)}" --target pellworth_screenshot_tour >&2
tour=$dir/Classes/tools/ScreenshotTour/pellworth_screenshot_tour

# HOME, the XDG folders and every temporary file of the tour stay in here, removed at the end.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for run in light dark light-scale2 dark-scale2; do
  flags=()
  case "$run" in dark*) flags+=(--dark) ;; esac
  case "$run" in *-scale2) flags+=(--scale 2) ;; esac
  rm -rf "${out:?}/$run"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS -u QT_SCALE_FACTOR \
    TMPDIR="$scratch" HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$tour" "$out/$run" "${flags[@]}"
done

# The README's pictures: <picture of the tour> <name in docs/screenshots>.
mkdir -p "$root/docs/screenshots"
while read -r picture name; do
  cp "$out/$picture" "$root/docs/screenshots/$name"
done <<'PICTURES'
light/collection-list.png main-window-list.png
light/catalog-grid.png main-window-grid.png
light/catalog-set-selected.png set-page.png
PICTURES
echo "$out"
