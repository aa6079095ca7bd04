#!/usr/bin/env bash
# Times the whole catalog pipeline a user waits for (the twelve .csv.gz tables from a file://
# origin, decompressed, built, swapped in and reopened, through the application's catalog
# service) against the sqlite3 shell doing the plain import of the same tables: decompress,
# import into the same schema, the same indexes and full-text tables, VACUUM (the anchor).
# The two alternate in one run on the same machine; each stage, the fastest total of each
# side, the file sizes and the ratios are printed. The application keeps part images relative
# to its origin's image base; so that its file is the size a build from the public origin
# gives, the tables it downloads have their part images moved under the file:// origin (the
# anchor imports the tables as published).
#
# Usage: benchmarks/catalog_build_benchmark.sh [folder of .csv.gz tables] [runs]
#   runs: how many times each side runs; the fastest run of each counts (default 3)
# BUILD_DIR names the Release build holding the benchmark programs (default: build/release,
# configured and built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

tables=$(realpath "${1:-../shared/catalog/rebrickable-2026-02}")
runs=${2:-3}
build=${BUILD_DIR:-build/release}
builder=$build/benchmarks/catalog_build_benchmark
pipeline=$build/benchmarks/catalog_service_benchmark
if [ ! -x "$builder" ] || [ ! -x "$pipeline" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLWORTH_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target catalog_build_benchmark catalog_service_benchmark >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names="themes colors part_categories parts part_relationships elements minifigs sets inventories
inventory_parts inventory_sets inventory_minifigs"

# The file:// origin: the published tables, part images under the origin's own image base.
origin="$work/origin"
mkdir -p "$origin/media/downloads"
for name in $names; do ln -s "$tables/$name.csv.gz" "$origin/media/downloads/$name.csv.gz"; done
rm "$origin/media/downloads/inventory_parts.csv.gz"
gzip -dc "$tables/inventory_parts.csv.gz" |
  sed "s#,https://cdn.rebrickable.com/media/parts/#,file://$origin/media/parts/#" |
  gzip -1 >"$origin/media/downloads/inventory_parts.csv.gz"

"$builder" --schema-sql >"$work/schema.sql"
"$builder" --index-sql >"$work/indexes.sql"
{
  echo ".read $work/schema.sql"
  echo ".mode csv"
  for name in $names; do echo ".import --skip 1 $work/tables/$name.csv $name"; done
} >"$work/import.sql"

now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
lesser() { printf '%s\n%s\n' "$1" "${2:-$1}" | sort -g | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Prints each stage of the anchor and leaves its total in anchor_total.
anchor_run() {
  rm -rf "$work/tables" "$work/anchor.sqlite"
  mkdir "$work/tables"
  local start mark
  start=$(now)
  mark=$start
  stage() {
    local t
    t=$(now)
    printf '  %-22s %8s s\n' "$1" "$(minus "$t" "$mark")"
    mark=$t
  }
  for name in $names; do gzip -dc "$tables/$name.csv.gz" >"$work/tables/$name.csv"; done
  stage decompress
  sqlite3 "$work/anchor.sqlite" <"$work/import.sql" 2>/dev/null
  stage import
  sqlite3 "$work/anchor.sqlite" <"$work/indexes.sql"
  stage "indexes and full-text"
  sqlite3 "$work/anchor.sqlite" "VACUUM"
  stage vacuum
  anchor_total=$(minus "$mark" "$start")
}

best_pipeline=""
best_anchor=""
for run in $(seq "$runs"); do
  echo "== application pipeline (file:// origin to reopened catalog), run $run"
  "$pipeline" --file-origin "$origin" | tee "$work/pipeline.out"
  t=$(sed -n 's/^end to end (download, build, swap, reopen): \([0-9.]*\) s$/\1/p' "$work/pipeline.out")
  best_pipeline=$(lesser "$t" "$best_pipeline")
  pipeline_mib=$(sed -n 's/^catalog: .*, \([0-9.]*\) MiB$/\1/p' "$work/pipeline.out")

  echo "== sqlite3 shell plain import (anchor), run $run"
  anchor_run
  echo "  total                  $anchor_total s"
  best_anchor=$(lesser "$anchor_total" "$best_anchor")
  anchor_mib=$(awk -v b="$(stat -c %s "$work/anchor.sqlite")" 'BEGIN { printf "%.1f", b / 1048576 }')
done

echo
echo "pipeline (fastest of $runs): $best_pipeline s, catalog file $pipeline_mib MiB"
echo "sqlite3 shell anchor (fastest of $runs): $best_anchor s, file $anchor_mib MiB"
echo "ratio pipeline / anchor: time $(ratio "$best_pipeline" "$best_anchor"), file $(ratio "$pipeline_mib" "$anchor_mib")"
