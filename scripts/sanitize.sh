#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer (asan) or with
# ThreadSanitizer (tsan) in a build folder of its own, runs the test suite and exits non-zero when
# a test fails, a report is shown or a canary goes unreported. docs/FUZZING.md says what to expect.
#   scripts/sanitize.sh asan|tsan                          the whole suite
#   scripts/sanitize.sh asan|tsan [ctest arguments, e.g. -R 'ViewModel']   the tests ctest picks
# Before the tests it runs the canaries (tests/canaries): deliberate faults that the sanitizer must
# report through the same options and suppressions; the run fails when one goes unreported. Under
# ThreadSanitizer it then runs the blind spots, races the rules hide by design, which must stay hidden.
# The whole suite runs as few processes per program as scripts/shuffled-tests.sh cuts it into (a
# sanitized program takes seconds to start, which ctest's process per test pays 1,700 times); the
# tests that start a child process run each in a process of their own. With ctest arguments every
# test runs in a process of its own, as ctest runs it.
# SANITIZE_BUILD_JOBS sets the build's parallel jobs (3 by default); SANITIZE_TARGET builds only
# the targets it lists and the canaries (then choose their tests with ctest's -R, or run the whole
# suite of what was built). SANITIZE_TEST_JOBS sets how many processes run side by side (half the
# cores by default); SHUFFLE_SEED repeats a whole suite's order.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
kind=${1:-}
shift || true
compiler=${CXX:-c++}
clang=false
"$compiler" --version | grep -qi clang && clang=true

case $kind in
  asan)
    # Every check stops the process but the null-argument check, which must be able to go on
    # past the one rule of ubsan.supp (a suppressed report that stops the process still stops it);
    # halt_on_error stops at any report of it that no rule hides.
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize-recover=nonnull-attribute"
    # gcc's vptr check reports lambdas that capture `this` and call through a pointer to a
    # member function as the wrong dynamic type; clang's does not.
    $clang || flags+=" -fno-sanitize=vptr"
    link="-fsanitize=address,undefined"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:print_summary=1
    # Each process lists the leak rules it matched at its end, for the count below.
    export LSAN_OPTIONS=suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=1
    export UBSAN_OPTIONS=suppressions=$root/scripts/sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1
    canaries=AddressSanitizerCanary
    reported='ERROR: (Address|Leak)Sanitizer|runtime error: '
    ;;
  tsan)
    flags="-fsanitize=thread"
    link="-fsanitize=thread"
    # Each process lists the rules it matched at its end (into the test log), for the count below.
    # die_after_fork=0: once a test has started a child process (QProcess), ThreadSanitizer takes
    # the test program itself for a child of a multi-threaded fork and kills it at its next new
    # thread. The children inherit these options, suppressions included.
    export TSAN_OPTIONS=suppressions=$root/scripts/sanitizers/tsan.supp:print_suppressions=1:second_deadlock_stack=1:die_after_fork=0
    canaries=ThreadSanitizerCanary
    reported='WARNING: ThreadSanitizer'
    ;;
  *)
    echo "usage: scripts/sanitize.sh asan|tsan [ctest arguments]" >&2
    exit 2
    ;;
esac

dir=build/$kind
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLWORTH_DEBUG_INFO=lines \
  -DPELLWORTH_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_COMPILER="$compiler" "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" >/dev/null
# shellcheck disable=SC2086 # a list of targets
# The build runs a tool of ours (the icon renderer) built with the same flags. Its reports show in
# the build's output but do not stop the build: the tests below are where a report fails.
build_options=${TSAN_OPTIONS:+$TSAN_OPTIONS:exitcode=0}
TSAN_OPTIONS=$build_options cmake --build "$dir" --parallel "${SANITIZE_BUILD_JOBS:-3}" \
  ${SANITIZE_TARGET:+--target $SANITIZE_TARGET pellworth_sanitizer_canaries}
start=$SECONDS
status=0

# Each canary in a process of its own; its report must name the canaries' own source. A race is
# found only when both accesses are still in the sanitizer's history, and now and then one is not:
# a canary gets three tries.
canary_program=$dir/tests/canaries/pellworth_sanitizer_canaries
hidden=()
for canary in $(QT_QPA_PLATFORM=offscreen "$canary_program" --gtest_list_tests --gtest_filter="$canaries.*" 2>/dev/null |
                awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }'); do
  found=false
  for _ in 1 2 3; do
    output=$(QT_QPA_PLATFORM=offscreen "$canary_program" --gtest_filter="$canary" 2>&1) || true
    if grep -qE "$reported" <<<"$output" && grep -q 'SanitizerCanaries.cpp' <<<"$output"; then
      found=true
      break
    fi
  done
  if $found; then
    echo "sanitize.sh $kind: canary reported: $canary" >&2
  else
    hidden+=("$canary")
    echo "sanitize.sh $kind: canary NOT reported: $canary; its output:" >&2
    echo "$output" >&2
  fi
done
[ ${#hidden[@]} = 0 ] || status=1
# The blind spots (ThreadSanitizer only): races the rules hide by design. One run each, which must
# show no report; one that is reported has become a canary, and docs/FUZZING.md is out of date.
seen=()
if [ "$kind" = tsan ]; then
  for blind in $(QT_QPA_PLATFORM=offscreen "$canary_program" --gtest_list_tests --gtest_filter='ThreadSanitizerBlindSpot.*' 2>/dev/null |
                 awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }'); do
    output=$(QT_QPA_PLATFORM=offscreen "$canary_program" --gtest_filter="$blind" 2>&1) || true
    if grep -qE "$reported" <<<"$output"; then
      seen+=("$blind")
      echo "sanitize.sh $kind: blind spot now REPORTED: $blind (no rule hides it any more); its output:" >&2
      echo "$output" >&2
    else
      echo "sanitize.sh $kind: blind spot hidden, as docs/FUZZING.md says: $blind" >&2
    fi
  done
fi
[ ${#seen[@]} = 0 ] || status=1
jobs=${SANITIZE_TEST_JOBS:-$((($(nproc) + 1) / 2))}
if [ $# = 0 ]; then
  logs=$root/$dir/test-logs
  rm -rf "$logs" && mkdir -p "$logs"
  SHUFFLE_LOGS=$logs SHUFFLE_EVERY_PROGRAM=1 SHUFFLE_JOBS=$jobs \
    dbus-run-session -- bash scripts/in-keyring.sh bash scripts/shuffled-tests.sh "$dir" >&2 || status=1
  shopt -s nullglob
  outputs=(/dev/null "$logs"/*.log)
else
  dbus-run-session -- bash scripts/ctest-in-keyring.sh "$dir" --parallel "$jobs" "$@" || status=1
  # ctest shows only the failed tests' output; its log holds every test's.
  outputs=("$dir/Testing/Temporary/LastTest.log")
fi
# What the sanitizers said, from the output of every process: the reports shown (each names the
# test that ran, or the process's end, where leaks are found) and the rules that hid reports.
reports=$(awk -v kind="$kind" '
  FNR == 1 { test = ""; program = FILENAME; sub(/.*\//, "", program); sub(/\.log$/, "", program) }
  /^[0-9]+\/[0-9]+ Testing: / { test = $3; program = "" }
  /^\[ RUN      \] / { test = $4 }
  /^\[==========\] .* ran\./ { test = "(its end)" }
  /^(WARNING: ThreadSanitizer|==[0-9]+==ERROR: (Address|Leak)Sanitizer)|runtime error: / {
    reports++
    where = program == "" ? test : program ": " test
    if (!(where in shown)) { shown[where] = 1; places = places "\n  " where }
  }
  /^ThreadSanitizer: Matched [0-9]+ suppressions/ { matched = "tsan"; next }
  /^Suppressions used:/ { matched = "lsan"; next }
  matched == "tsan" && /^ *[0-9]+ [a-z_]+:/ { hits[$2] += $1; suppressed += $1; next }
  matched == "lsan" && /^ *count +bytes +template/ { next }
  matched == "lsan" && /^ *[0-9]+ +[0-9]+ +[^ ]/ { hits["leak:" $3] += $1; suppressed += $1; next }
  { matched = "" }
  END {
    printf "sanitize.sh %s: %d reports shown%s\n", kind, reports, reports ? ", in" places : "" > "/dev/stderr"
    printf "sanitize.sh %s: %d reports suppressed (each rule that counts its matches, how often)%s\n", kind, suppressed,
           suppressed ? ":" : "" > "/dev/stderr"
    for (rule in hits) printf "  %7d %s\n", hits[rule], rule > "/dev/stderr"
    print reports + 0
  }' "${outputs[@]}")
[ "$reports" = 0 ] || status=1
if [ $# = 0 ]; then
  echo "sanitize.sh $kind: each process (seconds, result, program, part):" >&2
  sort -t $'\t' -k1,1 -k2,2 "$logs/processes.tsv" |
    awk -F '\t' '{ printf "  %5d s %-6s %s (%s)\n", $4, $3, $1, $2 }' >&2
  echo "sanitize.sh $kind: the output of each process is in $logs" >&2
fi
[ ${#hidden[@]} = 0 ] || echo "sanitize.sh $kind: ${#hidden[@]} canaries NOT reported (a rule or a mark hides them): ${hidden[*]}" >&2
[ ${#seen[@]} = 0 ] || echo "sanitize.sh $kind: ${#seen[@]} blind spots reported (move them to the canaries): ${seen[*]}" >&2
echo "sanitize.sh $kind: the canaries and tests took $((SECONDS - start)) s and $([ $status = 0 ] && echo passed || echo FAILED)" >&2
exit $status
