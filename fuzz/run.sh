#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a number of seconds, several at
# once (one per core, up to nproc or $OSTREL_FUZZ_JOBS), with a one-second limit per input.
#
#   fuzz/run.sh SECONDS [TARGET...]      TARGET: isotope config quantities index decay_data brem
#                                        fission_file convert record_cache dialogue bin_file
#                                        line_list command_line endf writers
#                                        (default: all)
#
# Environment: OSTREL_FUZZ_BUILD (build directory, default build-fuzz in the repository; one
# configured with -DOSTREL_BUILD_FUZZ=ON is used as it is),
# OSTREL_FUZZ_JOBS (targets run at once). Each target grows its own corpus in
# $OSTREL_FUZZ_BUILD/fuzz-corpus/TARGET from the seeds in fuzz/corpus/TARGET (and the inputs of
# fuzz/regressions/TARGET), writes its log to
# $OSTREL_FUZZ_BUILD/fuzz-logs/TARGET.log and any crashing, leaking or slow input to
# $OSTREL_FUZZ_BUILD/fuzz-findings/TARGET/. Prints each target's executions and coverage at the
# end; the exit status is non-zero when any target found something.
set -euo pipefail

usage() {
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
seconds=$1
shift
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -ge 1 ] || usage

all_targets=(isotope config quantities index decay_data brem fission_file convert record_cache
  dialogue bin_file line_list command_line endf writers)
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=("${all_targets[@]}")
fi
for target in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $target "* ]] || { echo "unknown target: $target" >&2; usage; }
done

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${OSTREL_FUZZ_BUILD:-$repo/build-fuzz}
jobs=${OSTREL_FUZZ_JOBS:-$(nproc)}

# A tree already configured with the fuzz targets (CI's sanitizer tree, which also holds the
# tests) is used as it is; any other is configured for the fuzz targets alone.
if ! grep -qx 'OSTREL_BUILD_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$repo" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTREL_BUILD_FUZZ=ON -DOSTREL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}" >/dev/null

mkdir -p "$build/fuzz-logs"
run_target() {
  local target=$1
  local corpus=$build/fuzz-corpus/$target findings=$build/fuzz-findings/$target
  mkdir -p "$corpus" "$findings"
  # The seeds and, where the target has them, the inputs of past findings, run before mutating.
  local inputs=("$repo/fuzz/corpus/$target")
  [ -d "$repo/fuzz/regressions/$target" ] && inputs+=("$repo/fuzz/regressions/$target")
  # Leaks are findings (libFuzzer checks each input that allocates more than it frees);
  # -timeout=1 reports an input that takes over a second as a hang.
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "${inputs[@]}" \
      </dev/null >"$build/fuzz-logs/$target.log" 2>&1
}

declare -A pids=()
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  pids[$target]=$!
  running=$((running + 1))
done

failed=0
reports=()
printf '%-12s %12s %8s %8s  %s\n' target executions cov ft result
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  log=$build/fuzz-logs/$target.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  progress=$(grep -E '^#[0-9]+' "$log" | grep -E ' cov: ' | tail -n 1 || true)
  cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$progress")
  ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$progress")
  findings=$(find "$build/fuzz-findings/$target" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    result="FINDING (status $status, see $log)"
    failed=1
  else
    result=clean
  fi
  printf '%-12s %12s %8s %8s  %s\n' "$target" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
  reports+=("$target")
  [ "$result" = clean ] && unset 'reports[-1]'
done
# The sanitizer's or libFuzzer's report of each finding, with the input that caused it.
for target in "${reports[@]}"; do
  echo "---- $target"
  grep -m1 -A40 -E '^==[0-9]+==|runtime error|^SUMMARY' "$build/fuzz-logs/$target.log" || \
    tail -n 40 "$build/fuzz-logs/$target.log"
done
exit "$failed"
