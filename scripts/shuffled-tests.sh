#!/usr/bin/env bash
# Runs the tests of each test program of a build folder in one process, in a random order, so a
# test that passes only after (or before) another one fails. ctest's process per test hides that.
# Run it inside the test session: dbus-run-session -- bash scripts/in-keyring.sh bash
# scripts/shuffled-tests.sh <build folder>. Large programs are cut into SHUFFLE_SHARDS processes
# (4 by default; 1 runs each program whole) that run side by side. The seed draws both the order
# and which suites share a process, so across seeds every suite meets every other. SHUFFLE_SEED
# (1 to 99999) repeats a run; each run draws a new one otherwise.
set -euo pipefail
dir=$(realpath "$1")
shards=${SHUFFLE_SHARDS:-4}
seed=${SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# One line per process: program, folder, part, parts, and the filter of its tests. A program of
# one test has no order to shuffle. A large one is cut by test suites, which a filter names
# ("Suite.*:Other.*"), so that the seed, not GoogleTest's fixed sharding, draws which suites share
# a process.
mapfile -t jobs < <(ctest --test-dir "$dir" --show-only=json-v1 | python3 -c '
import json, random, sys
shards, seed = int(sys.argv[1]), int(sys.argv[2])
suites, folders = {}, {}
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    names = [a.split("=", 1)[1] for a in command[1:] if a.startswith("--gtest_filter=")]
    if not names:
        continue
    program = command[0]
    suite = names[0].split(".", 1)[0]
    suites.setdefault(program, {})
    suites[program][suite] = suites[program].get(suite, 0) + 1
    folders[program] = next((p["value"] for p in test.get("properties", [])
                             if p["name"] == "WORKING_DIRECTORY"), ".")
for program, counts in suites.items():
    total = sum(counts.values())
    if total < 2:
        continue
    n = min(shards if total >= 200 else 1, len(counts))
    # Suites in an order drawn from the seed, each to the part with the fewest tests so far: parts
    # of about equal size whose members change with the seed.
    order = sorted(counts)
    random.Random(str(seed) + "/" + program.split("/")[-1]).shuffle(order)
    parts = [[0, []] for _ in range(n)]
    for suite in order:
        part = min(parts, key=lambda p: p[0])
        part[0] += counts[suite]
        part[1].append(suite + ".*")
    for i, (_, names) in enumerate(parts):
        print(program, folders[program], i, n, ":".join(names), sep="\t")
' "$shards" "$seed")

run() {
  IFS=$'\t' read -r program folder index total filter <<<"$1"
  local log
  log=$logs/$(basename "$program")-$index.log
  if (cd "$folder" && timeout 1200 "$program" --gtest_filter="$filter" --gtest_shuffle \
      --gtest_random_seed="$seed" --gtest_brief=1) >"$log" 2>&1; then
    echo "passed $(basename "$program") (part $((index + 1)) of $total)"
  else
    echo "FAILED $(basename "$program") (part $((index + 1)) of $total); its failures:"
    grep -E '^\[  FAILED  \]|Failure$|^ *(Expected|Value of|Which is|  Actual)' "$log" | head -n 40 || true
    echo "  again: cd $folder && $program --gtest_shuffle --gtest_random_seed=$seed --gtest_filter='$filter'"
    return 1
  fi
}
export -f run
export logs seed
echo "shuffled pass, seed $seed"
# shellcheck disable=SC2016 # $1 is the inner shell's
printf '%s\n' "${jobs[@]}" | xargs -d '\n' -P "$(nproc)" -I{} bash -c 'run "$1"' _ {}
