#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seeds for a bounded time; a crash,
# a hang or a leak fails the run and leaves the input in build-fuzz/crashes/.
#   fuzz/run-ci.sh [seconds per target, 15] [target...]
# What a run finds is kept in build-fuzz/corpus/<target> and taken up by the next run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(annotation_loader index_reader key_decoder number_answer)
build=$top/build-fuzz

"$top/scripts/deps" test
CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DVELMORAX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/%/_fuzzer}"

mkdir -p "$build/crashes"
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  log=$build/$target.log
  mkdir -p "$corpus"
  if ! (cd "$build" && "fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
          -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" \
          "$corpus" "$top/fuzz/corpus/$target") >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz: $target failed; the input is in $build/crashes/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz: $target: $runs inputs in ${seconds}s, no crash"
done
