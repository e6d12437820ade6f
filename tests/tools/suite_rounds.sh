#!/usr/bin/env bash
# Runs the whole widget and non-widget suite (ctest -LE bench) round after
# round as a small, busy machine runs it: pinned to two cores (taskset), four
# tests at a time, with a busy process spinning on the same cores, to bring
# out the faults that only load shows. A developer tool; CI does not run it.
#
#   tests/tools/suite_rounds.sh [ROUNDS]
#
# ROUNDS defaults to 20. Runs the tests of an existing build (build/, or the
# folder HB_ROUNDS_BUILD names; build it first). HB_ROUNDS_CORES (0,1),
# HB_ROUNDS_JOBS (4) and HB_ROUNDS_BUSY (1, the busy processes) change the
# set-up. Prints one line per round (its counts, its time and the tests that
# failed) and the totals; the last line reads "N passed, N failed", counting
# test runs. The output of each failed test is kept under
# <build>/round-logs/round-<n>-<test>.log, with the whole round's log.
set -uo pipefail
cd "$(dirname "$0")/../.."

rounds="${1:-20}"
build="${HB_ROUNDS_BUILD:-build}"
cores="${HB_ROUNDS_CORES:-0,1}"
jobs="${HB_ROUNDS_JOBS:-4}"
busy_count="${HB_ROUNDS_BUSY:-1}"

if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "suite_rounds: $build is not a build folder (cmake -S . -B $build ... && cmake --build $build)" >&2
  exit 2
fi
for tool in taskset ctest; do
  command -v "$tool" >/dev/null || { echo "suite_rounds: $tool is missing" >&2; exit 2; }
done

logs="$build/round-logs"
rm -rf "$logs"
mkdir -p "$logs"

# The busy processes: a shell loop each, on the same cores as the tests.
busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null; done
  busy=()
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for _ in $(seq 1 "$busy_count"); do
  taskset -c "$cores" bash -c 'while :; do :; done' &
  busy+=($!)
done

total_passed=0
total_failed=0
failed_rounds=0
for round in $(seq 1 "$rounds"); do
  log="$logs/round-$round.log"
  start=$(date +%s)
  taskset -c "$cores" ctest --test-dir "$build" -j "$jobs" -LE bench --output-on-failure >"$log" 2>&1
  took=$(( $(date +%s) - start ))
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$summary" ]; then
    echo "round $round: ctest gave no summary (see $log)"
    total_failed=$((total_failed + 1))
    failed_rounds=$((failed_rounds + 1))
    continue
  fi
  failed=$(sed -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
  count=$(sed -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")
  passed=$((count - failed))
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  if [ "$failed" -eq 0 ]; then
    echo "round $round: $passed passed, 0 failed (${took} s)"
    rm -f "$log"
    continue
  fi
  failed_rounds=$((failed_rounds + 1))
  # "  12 - test_name (Failed)" under "The following tests FAILED:".
  names=$(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+) \((.*)\).*/\1 (\2)/p')
  echo "round $round: $passed passed, $failed failed (${took} s): $(tr '\n' ' ' <<<"$names")"
  # Each failed test's own output: from its result line to the next line ctest
  # writes of its own.
  while read -r name _; do
    [ -n "$name" ] || continue
    awk -v name="$name" '
      $0 ~ "Test +#[0-9]+: " name " " && /\*\*\*|Failed|Exception|Timeout|Not Run/ { keep = 1; print; next }
      keep && (/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/) { keep = 0 }
      keep { print }
    ' "$log" >"$logs/round-$round-$name.log"
  done <<<"$names"
done

stop_busy
echo "rounds: $rounds, with a failure: $failed_rounds (logs under $logs)"
echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
