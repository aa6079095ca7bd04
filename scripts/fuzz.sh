#!/usr/bin/env bash
# Builds the libFuzzer executables of fuzz/ with clang into build/fuzz and runs each target for
# the given number of seconds (default 60): scripts/fuzz.sh [seconds] [target...]
# New inputs go to build/fuzz/corpus/<target>, crashes to build/fuzz/crashes/<target>; the seed
# corpus in fuzz/corpus is only read.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(csv json smartCollectionCodec predicate decimal partDimension setNumber)
fi
dir=build/fuzz
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DPELLWORTH_FUZZ=ON -DPELLWORTH_BUILD_TESTS=OFF -DPELLWORTH_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" --parallel "${FUZZ_BUILD_JOBS:-3}" --target "${targets[@]/#/fuzz_}" >&2

failed=0
for target in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$target" "$dir/crashes/$target"
  echo "== $target: ${seconds}s" >&2
  if ! "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$dir/crashes/$target/" "$dir/corpus/$target" "fuzz/corpus/$target"; then
    echo "!! $target found a fault: see $dir/crashes/$target" >&2
    failed=1
  fi
done
exit "$failed"
