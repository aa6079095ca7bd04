#!/usr/bin/env bash
# Runs every benchmark program on the full-size catalog and prints one table: program, step, time,
# the main thread's longest block, its own processor time, its wait for a processor and its sleep in
# that block, and peak memory.
# docs/ARCHITECTURE.md ("Benchmarks") says how to read it.
#
#   bash scripts/bench.sh [--quick] [--runs N] [--only REGEX] [--out FOLDER] [--loaded]
#     --quick      each program runs once (default: three runs, the median of each figure)
#     --only       only the programs whose name matches REGEX (e.g. 'checklist|shell'); only they
#                  and the catalog's builder are built
#     --out        where the programs' own output, the rows and the table are kept
#                  (default: out/bench/<date-time>)
#     --loaded     one busy program on each bench processor, started here, so in the programs'
#                  own scheduling group (as a user's other programs of one login or terminal)
#
# The programs run on two processors, PELLWORTH_BENCH_CPUS (a taskset list; default the machine's
# last two); the build runs on what this script was given.
#
# The catalog tables come from ../shared/catalog (the newest rebrickable-* folder beside the
# repository) or PELLWORTH_BENCH_TABLES. The programs that read a built catalog share one, built
# once from those tables into PELLWORTH_BENCH_CATALOG (default /tmp/pellworth-bench/rebrickable.sqlite).
# PELLWORTH_BUILD_DIR picks the Release build (default build/release, configured and built here).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
only=.
loaded=
out=$root/out/bench/$(date -u +%Y%m%d-%H%M%S)
while [ $# -gt 0 ]; do
  case $1 in
    --quick) runs=1 ;;
    --runs) runs=$2; shift ;;
    --only) only=$2; shift ;;
    --out) out=$2; shift ;;
    --loaded) loaded=1 ;;
    *) sed -n '2,22p' "$0" >&2; exit 2 ;;
  esac
  shift
done

tables=${PELLWORTH_BENCH_TABLES:-$(ls -d "$root"/../shared/catalog/rebrickable-* 2>/dev/null | sort | tail -n 1)}
if [ -z "$tables" ] || [ ! -f "$tables/sets.csv.gz" ]; then
  echo "no catalog tables (set PELLWORTH_BENCH_TABLES to a folder of the twelve .csv.gz tables)" >&2
  exit 1
fi
tables=$(realpath "$tables")
cpus=${PELLWORTH_BENCH_CPUS:-$(($(nproc --all) - 2)),$(($(nproc --all) - 1))}
pinned=(taskset -c "$cpus")
dir=$(realpath -m "${PELLWORTH_BUILD_DIR:-$root/build/release}")
catalog=${PELLWORTH_BENCH_CATALOG:-/tmp/pellworth-bench/rebrickable.sqlite}
scratch=$(mktemp -d)
busy=()
finish() {
  if [ ${#busy[@]} -gt 0 ]; then kill "${busy[@]}" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap finish EXIT
# name, then the program and its arguments; the name tells two cases of one program apart.
cases=(
  "catalog_build|catalog_build_benchmark $tables $scratch/built.sqlite"
  "catalog_service|catalog_service_benchmark $tables"
  "catalog_service (replacing a catalog)|catalog_service_benchmark --replace $catalog $tables"
  "catalog_query|catalog_query_benchmark --catalog $catalog --prepared $scratch/prepared.sqlite"
  "collection_store|collection_store_benchmark $scratch/store"
  "collection_csv|collection_csv_benchmark $catalog"
  "collection_csv (main window)|collection_csv_benchmark $catalog window"
  "collection_csv (main window, most rows)|collection_csv_benchmark $catalog window:rows-at-limit"
  "collection_csv (main window, largest cell)|collection_csv_benchmark $catalog window:cell-at-limit"
  "collection_csv (main window, largest file)|collection_csv_benchmark $catalog window:large-at-limit"
  "collection_csv (main window, every column filled)|collection_csv_benchmark $catalog window:full-at-limit"
  "image_pipeline|image_pipeline_benchmark"
  "shell|shell_benchmark $catalog"
  "set_list|set_list_benchmark $catalog"
  "set_list_view|set_list_view_benchmark $catalog"
  "inventory|inventory_benchmark $tables"
  "set_detail|set_detail_benchmark $catalog"
  "minifig_detail|minifig_detail_benchmark $catalog"
  "checklist (5,000 lines)|checklist_benchmark $catalog 5000"
  "checklist (largest inventory)|checklist_benchmark $catalog 0"
  "smart_collection_editor|smart_collection_editor_benchmark $catalog"
  "price_guide|price_guide_benchmark"
  "parts_browser|parts_browser_benchmark $catalog"
  "minifig_browser|minifig_browser_benchmark $catalog"
  "identify_set|identify_set_benchmark $catalog"
  "identify_tools|identify_tools_benchmark $catalog"
  "search|search_benchmark $catalog"
  "dialogs (X window)|dialogs_benchmark $catalog"
)
# Programs that open real X windows; without a display they run in an Xvfb of their own, which
# shares their processors as a user's X server shares the machine.
x_programs=(dialogs_benchmark)
# The programs of the cases chosen, and the catalog's builder.
programs=(catalog_build_benchmark)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  read -r -a command <<<"${entry#*|}"
  [[ $name =~ $only ]] || continue
  [[ " ${programs[*]} " == *" ${command[0]} "* ]] || programs+=("${command[0]}")
done
if [ ! -f "$dir/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
if ! grep -q 'CMAKE_BUILD_TYPE:STRING=Release' "$dir/CMakeCache.txt"; then
  echo "$dir is not a Release build" >&2
  exit 1
fi
cmake --build "$dir" --parallel "${PELLWORTH_BUILD_JOBS:-3}" --target "${programs[@]}" >&2
bin=$dir/benchmarks

if [ ! -f "$catalog" ] || [ -n "$(find "$tables" -newer "$catalog" -name '*.csv.gz' | head -n 1)" ]; then
  echo "building the catalog into $catalog" >&2
  mkdir -p "$(dirname "$catalog")"
  "${pinned[@]}" "$bin/catalog_build_benchmark" "$tables" "$catalog.new" >/dev/null
  mv "$catalog.new" "$catalog"
fi

mkdir -p "$out"
if [ -n "$loaded" ]; then
  # Started from this script, the busy programs share the benchmarks' session and so their
  # scheduling group: each takes its fair share of its processor against every thread of them.
  for range in ${cpus//,/ }; do
    for cpu in $(seq "${range%-*}" "${range#*-}"); do
      taskset -c "$cpu" bash -c 'while :; do :; done' &
      busy+=($!)
    done
  done
fi
rows=$out/rows.tsv
: >"$rows"
{
  echo "benchmark processors: $cpus${loaded:+, each shared with one busy program of the same session}"
  echo "load before: $(uptime)"
} | tee "$out/load.txt" >&2
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  read -r -a command <<<"${entry#*|}"
  [[ $name =~ $only ]] || continue
  for run in $(seq 1 "$runs"); do
    echo "$name, run $run of $runs" >&2
    log=$out/$(echo "$name" | tr -c 'a-z0-9_\n' '_')-$run.log
    rm -rf "$scratch"/built.sqlite* "$scratch"/prepared.sqlite* "$scratch/store"
    mkdir -p "$scratch/store"
    display=()
    if [[ " ${x_programs[*]} " == *" ${command[0]} "* ]] && [ -z "${DISPLAY:-}" ]; then
      display=(xvfb-run -a -s '-screen 0 1280x800x24')
    fi
    if ! PELLWORTH_BENCH_TABLE=$scratch/rows.tsv "${pinned[@]}" "${display[@]}" "$bin/${command[0]}" "${command[@]:1}" >"$log" 2>&1; then
      echo "  $name failed (see $log)" >&2
    fi
    if [ -f "$scratch/rows.tsv" ]; then
      sed "s/^/$name\t$run\t/" "$scratch/rows.tsv" >>"$rows"
      rm "$scratch/rows.tsv"
    fi
  done
done
echo "load after: $(uptime)" | tee -a "$out/load.txt" >&2

python3 - "$rows" "$runs" <<'EOF' | tee "$out/table.txt"
import statistics, sys
path, runs = sys.argv[1], int(sys.argv[2])
steps = {}  # (program, step) -> list of (time, block, busy, peak, wait), in first-seen order
for line in open(path, encoding="utf-8"):
    fields = line.rstrip("\n").split("\t")
    program, _run, step, time, block, busy, peak = fields[:7]
    waiting = fields[7] if len(fields) > 7 else "-1"
    steps.setdefault((program, step), []).append((float(time), float(block), float(busy), float(peak), float(waiting)))

def median(values):
    values = [v for v in values if v >= 0]
    return statistics.median(values) if values else None

def cell(value, digits=1):
    return "-" if value is None else f"{value:.{digits}f}"

def sleep(sample):
    # What is left of the block beyond the thread's own work and its wait for a processor.
    _time, block, busy, _peak, waiting = sample
    return max(0.0, block - busy - waiting) if block >= 0 and busy >= 0 and waiting >= 0 else -1

header = ("program", "step", "time ms", "block ms", "max block", "busy ms", "wait ms", "sleep ms", "peak MiB", "")
table = [header]
for (program, step), samples in steps.items():
    block = median([s[1] for s in samples])
    longest = max(s[1] for s in samples)
    slept = median([sleep(s) for s in samples])
    flags = []
    if block is not None and longest >= 50:
        flags.append(">=50")
    elif block is not None and block >= 16:
        flags.append(">=16")
    if slept is not None and slept > 5:
        flags.append("sleep>5")
    table.append((program, step, cell(median([s[0] for s in samples])), cell(block),
                  cell(longest if longest >= 0 else None), cell(median([s[2] for s in samples])),
                  cell(median([s[4] for s in samples])), cell(slept), cell(max(s[3] for s in samples), 0),
                  " ".join(flags)))
widths = [max(len(row[i]) for row in table) for i in range(len(header))]
for row in table:
    print("  ".join(value.ljust(widths[i]) if i < 2 else value.rjust(widths[i]) for i, value in enumerate(row)).rstrip())
print(f"\n{runs} run(s) per program; time, block, busy, wait and sleep are medians; busy: the main thread's own "
      "processor time in its longest block; wait: its time in that block ready to run but waiting for a processor; "
      "sleep: the rest of that block (a lock, the disk, another thread); '>=16': a median block of a lost frame, "
      "'>=50': a run blocked 50 ms or more, 'sleep>5': a median sleep above 5 ms")
EOF
echo "programs' output, rows and table: $out" >&2
