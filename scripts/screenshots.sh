#!/usr/bin/env bash
# The screenshot tour: builds (or reuses) the Release build, starts the application's real windows
# under a virtual X server at 1600x1000 with a small window manager (openbox, which frames the
# windows as a desktop does) on a throwaway profile (a small fixture catalog and collection, no
# network), once with a light and once with a dark palette, and saves a picture of every window
# and place in <out-folder>/light and <out-folder>/dark (the main window also at 1400x900, 1200x800,
# 1178x820, as it first opens on a screen of 1400x900, and 1024x700). At scale 2 it saves the main
# window as large as the screen and each secondary window in <out-folder>/light-scale2 and
# <out-folder>/dark-scale2. On screens of 1200x800 and 1024x700 it
# saves the main window as it opens and the windows that open as large as the screen allows
# (<out-folder>/frames-1200x800, frames-1024x700). A run fails when a window the application
# placed has its frame past the screen. Then refreshes the README's pictures in docs/screenshots/.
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
# Under ThreadSanitizer (TSAN_OPTIONS naming tsan.supp) the tour reaches a bus, which no test does:
# its rules add libdbus's (scripts/sanitizers/tsan-tour.supp).
if [[ ${TSAN_OPTIONS:-} == *suppressions=*tsan.supp* ]]; then
  cat "$root/scripts/sanitizers/tsan.supp" "$root/scripts/sanitizers/tsan-tour.supp" >"$scratch/tsan.supp"
  TSAN_OPTIONS=$(sed -E "s#suppressions=[^:]*#suppressions=$scratch/tsan.supp#" <<<"$TSAN_OPTIONS")
  export TSAN_OPTIONS
fi
# Runs the tour under the window manager on the virtual X server's display; the manager ends with it.
under_window_manager=$(cat <<'SCRIPT'
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
sleep 1
status=0
"$@" || status=$?
kill "$manager"
exit "$status"
SCRIPT
)
for run in light dark light-scale2 dark-scale2 frames-1200x800 frames-1024x700; do
  flags=()
  screen=1600x1000
  case "$run" in dark*) flags+=(--dark) ;; esac
  case "$run" in *-scale2) flags+=(--scale 2) ;; esac
  case "$run" in frames-*) flags+=(--frames) screen=${run#frames-} ;; esac
  rm -rf "${out:?}/$run"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS -u QT_SCALE_FACTOR \
    TMPDIR="$scratch" HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 ${screen}x24" bash -c "$under_window_manager" tour "$tour" "$out/$run" "${flags[@]}"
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
