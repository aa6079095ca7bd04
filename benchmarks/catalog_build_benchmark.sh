#!/usr/bin/env bash
# Times a full catalog build through the application's builder against the sqlite3 shell
# importing the same decompressed tables into the same schema, indexes and full-text tables
# (the anchor), on the same machine, and prints the ratio.
#
# Usage: benchmarks/catalog_build_benchmark.sh [table folder] [runs]
#   table folder: the twelve tables as .csv.gz or .csv (default: the shared real catalog)
#   runs: how many times each side runs; the fastest run of each counts (default 3)
# BUILD_DIR names the build holding benchmarks/catalog_build_benchmark (default: build/release,
# configured and built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

tables=${1:-../shared/catalog/rebrickable-2026-02}
runs=${2:-3}
build=${BUILD_DIR:-build/release}
program=$build/benchmarks/catalog_build_benchmark
if [ ! -x "$program" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLWORTH_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target catalog_build_benchmark >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names="themes colors part_categories parts part_relationships elements minifigs sets inventories
inventory_parts inventory_sets inventory_minifigs"
mkdir "$work/tables"
for name in $names; do
  if [ -f "$tables/$name.csv" ]; then
    cp "$tables/$name.csv" "$work/tables/"
  else
    gzip -dc "$tables/$name.csv.gz" >"$work/tables/$name.csv"
  fi
done

"$program" --schema-sql >"$work/schema.sql"
"$program" --index-sql >"$work/indexes.sql"
{
  echo ".read $work/schema.sql"
  echo ".mode csv"
  for name in $names; do echo ".import --skip 1 $work/tables/$name.csv $name"; done
  echo ".read $work/indexes.sql"
} >"$work/anchor.sql"

now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
best_builder=""
best_anchor=""
for run in $(seq "$runs"); do
  echo "== builder, run $run"
  "$program" "$work/tables" "$work/builder.sqlite" | tee "$work/builder.out"
  t=$(sed -n 's/^total build time: \([0-9.]*\) s$/\1/p' "$work/builder.out")
  best_builder=$(printf '%s\n%s\n' "$t" "${best_builder:-$t}" | sort -g | head -1)

  rm -f "$work/anchor.sqlite"
  start=$(now)
  sqlite3 "$work/anchor.sqlite" <"$work/anchor.sql" 2>/dev/null
  t=$(minus "$(now)" "$start")
  echo "== sqlite3 shell (anchor), run $run: $t s"
  best_anchor=$(printf '%s\n%s\n' "$t" "${best_anchor:-$t}" | sort -g | head -1)
done

echo
echo "builder (fastest of $runs): $best_builder s"
echo "sqlite3 shell anchor (fastest of $runs): $best_anchor s"
echo "ratio builder / anchor: $(awk -v a="$best_builder" -v b="$best_anchor" 'BEGIN { printf "%.3f", a / b }')"
