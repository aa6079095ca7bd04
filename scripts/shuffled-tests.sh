#!/usr/bin/env bash
# Runs the tests of each test program of a build folder in one process, in a random order, so a
# test that passes only after (or before) another one fails. ctest's process per test hides that.
# Run it inside the test session: dbus-run-session -- bash scripts/in-keyring.sh bash
# scripts/shuffled-tests.sh <build folder>. Large programs are cut into SHUFFLE_SHARDS processes
# (4 by default) that run side by side. SHUFFLE_SEED (1 to 99999) repeats an order; each run draws
# a new one otherwise.
set -euo pipefail
dir=$(realpath "$1")
shards=${SHUFFLE_SHARDS:-4}
seed=${SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Each GoogleTest program ctest knows, with its folder and its number of tests; programs of one
# test have no order to shuffle.
mapfile -t programs < <(ctest --test-dir "$dir" --show-only=json-v1 | python3 -c '
import json, sys
counts, folders = {}, {}
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if not any(a.startswith("--gtest_filter=") for a in command[1:]):
        continue
    counts[command[0]] = counts.get(command[0], 0) + 1
    folders[command[0]] = next((p["value"] for p in test.get("properties", [])
                                if p["name"] == "WORKING_DIRECTORY"), ".")
for program, count in counts.items():
    if count > 1:
        print(program, folders[program], count)
')

# One line per process: program, folder, shard index, shard count.
jobs=()
for entry in "${programs[@]}"; do
  read -r program folder count <<<"$entry"
  n=$((count >= 200 ? shards : 1))
  for ((i = 0; i < n; ++i)); do jobs+=("$program $folder $i $n"); done
done

run() {
  read -r program folder index total <<<"$1"
  local log
  log=$logs/$(basename "$program")-$index.log
  if (cd "$folder" && GTEST_SHARD_INDEX=$index GTEST_TOTAL_SHARDS=$total \
      timeout 1200 "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1) >"$log" 2>&1; then
    echo "passed $(basename "$program") (part $((index + 1)) of $total)"
  else
    echo "FAILED $(basename "$program") (part $((index + 1)) of $total); its failures:"
    grep -E '^\[  FAILED  \]|Failure$|^ *(Expected|Value of|Which is|  Actual)' "$log" | head -n 40 || true
    echo "  again: cd $folder && GTEST_SHARD_INDEX=$index GTEST_TOTAL_SHARDS=$total $program --gtest_shuffle --gtest_random_seed=$seed"
    return 1
  fi
}
export -f run
export logs seed
echo "shuffled pass, seed $seed"
# shellcheck disable=SC2016 # $1 is the inner shell's
printf '%s\n' "${jobs[@]}" | xargs -d '\n' -P "$(nproc)" -I{} bash -c 'run "$1"' _ {}
