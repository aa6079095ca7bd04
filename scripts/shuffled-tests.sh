#!/usr/bin/env bash
# Runs the tests of each test program of a build folder in one process, in a random order, so a
# test that passes only after (or before) another one fails. ctest's process per test hides that.
# Run it inside the test session: dbus-run-session -- bash scripts/in-keyring.sh bash
# scripts/shuffled-tests.sh <build folder>. Large programs are cut into SHUFFLE_SHARDS processes
# (4 by default; 1 runs each program whole) that run side by side. The seed draws both the order
# and which suites share a process, so across seeds every suite meets every other. SHUFFLE_SEED
# (1 to 99999) repeats a run; each run draws a new one otherwise.
# scripts/sanitize.sh runs its whole suite through this script as well, with these settings:
#   SHUFFLE_EVERY_PROGRAM=1  also the programs of one test and the tests ctest runs as a whole
#                            program (the screenshot tour's), which have no order to shuffle
#   SHUFFLE_JOBS             how many processes run side by side (one per processor by default)
#   SHUFFLE_LOGS             a folder that keeps each process's output, and processes.tsv: each
#                            process's program, part, result and seconds
set -euo pipefail
dir=$(realpath "$1")
shards=${SHUFFLE_SHARDS:-4}
seed=${SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
if [ -n "${SHUFFLE_LOGS:-}" ]; then
  logs=$(realpath "$SHUFFLE_LOGS")
else
  logs=$(mktemp -d)
  trap 'rm -rf "$logs"' EXIT
fi

# One line per process: program, folder, what part it is, the name of its log and the filter of
# its tests (empty: the program as ctest runs it), the longest first. A large program is cut by
# test suites, which a filter names ("Suite.*:Other.*"), so that the seed, not GoogleTest's fixed
# sharding, draws which suites share a process.
mapfile -t jobs < <(ctest --test-dir "$dir" --show-only=json-v1 | python3 -c '
import fnmatch, json, os, random, sys
shards, seed, every = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3] == "1"
# Tests that start a process (the test program again, or a shell) run each in a process of their
# own: under ThreadSanitizer a program that has forked no longer orders the work of the threads it
# had before (docs/FUZZING.md, "Child processes"), which shows as races in the tests after it.
apart = ["*.ChildProcess*", "ChildRunners/*", "APIKeysTest.ARemovalFailureIsReported",
         "CredentialEditorTest.AKeyringFailureLeavesNoRecordSoARetryFailsTheSameWay",
         "NewUserEndToEnd.TheReadmesOfflineStepsWorkOnAnEmptyProfile"]
tests, folders, jobs = {}, {}, []
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if not command or test["name"].endswith("_NOT_BUILT"):
        print("not built: " + test["name"], file=sys.stderr)
        continue
    program = command[0]
    folder = next((p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"),
                  os.path.dirname(program))
    names = [a.split("=", 1)[1] for a in command[1:] if a.startswith("--gtest_filter=")]
    if not names:
        # ctest runs the program whole (its tests share one costly start): the same here, early.
        if every:
            jobs.append((float("inf"), program, folder, "whole", os.path.basename(program), ""))
        continue
    tests.setdefault(program, []).append(names[0])
    folders[program] = folder
for program, names in tests.items():
    name = os.path.basename(program)
    alone = [n for n in names if any(fnmatch.fnmatchcase(n, p) for p in apart)]
    counts = {}
    for test in names:
        if test not in alone:
            suite = test.split(".", 1)[0]
            counts[suite] = counts.get(suite, 0) + 1
    for i, test in enumerate(alone):
        jobs.append((1, program, folders[program], test, "%s-apart-%d" % (name, i), test))
    total = sum(counts.values())
    if total < 2 and not (every and total):
        continue
    n = min(shards if total >= 200 else 1, len(counts))
    # Suites in an order drawn from the seed, each to the part with the fewest tests so far: parts
    # of about equal size whose members change with the seed.
    order = sorted(counts)
    random.Random(str(seed) + "/" + name).shuffle(order)
    parts = [[0, []] for _ in range(n)]
    for suite in order:
        part = min(parts, key=lambda p: p[0])
        part[0] += counts[suite]
        part[1].append(suite + ".*")
    left_out = "-" + ":".join(alone) if alone else ""
    for i, (size, suites) in enumerate(parts):
        label = "part %d of %d" % (i + 1, n) if n > 1 else "whole"
        jobs.append((size, program, folders[program], label, "%s-%d" % (name, i), ":".join(suites) + left_out))
unmatched = [p for p in apart if not any(fnmatch.fnmatchcase(n, p) for names in tests.values() for n in names)]
if unmatched and every:
    print("shuffled-tests.sh: no test is named by " + ", ".join(unmatched) + " (a list to mend?)", file=sys.stderr)
for job in sorted(jobs, key=lambda j: -j[0]):
    print(*job[1:], sep="\t")
' "$shards" "$seed" "${SHUFFLE_EVERY_PROGRAM:-0}")

run() {
  IFS=$'\t' read -r program folder label log filter <<<"$1"
  local name options=() start seconds result
  name=$(basename "$program")
  log=$logs/$log.log
  [ -z "$filter" ] || options=(--gtest_filter="$filter" --gtest_shuffle --gtest_random_seed="$seed")
  start=$SECONDS
  result=passed
  (cd "$folder" && timeout 1200 "$program" "${options[@]}") >"$log" 2>&1 || result=FAILED
  seconds=$((SECONDS - start))
  printf '%s\t%s\t%s\t%s\n' "$name" "$label" "$result" "$seconds" >>"$logs/processes.tsv"
  echo "$result $name ($label) in $seconds s"
  if [ $result = FAILED ]; then
    echo "  its failures:"
    grep -E '^\[  FAILED  \]|Failure$|^ *(Expected|Value of|Which is|  Actual)' "$log" | head -n 40 || true
    echo "  again: cd $folder && $program ${options[*]@Q}"
    return 1
  fi
}
export -f run
export logs seed
echo "shuffled pass, seed $seed"
# shellcheck disable=SC2016 # $1 is the inner shell's
printf '%s\n' "${jobs[@]}" | xargs -d '\n' -P "${SHUFFLE_JOBS:-$(nproc)}" -I{} bash -c 'run "$1"' _ {}
