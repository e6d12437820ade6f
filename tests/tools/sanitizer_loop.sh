#!/usr/bin/env bash
# Runs widget tests over and over under AddressSanitizer and
# UndefinedBehaviorSanitizer, to catch faults that show once in many runs
# (a queued call that reaches a screen already gone, a coroutine resumed
# after its frame was freed). A developer tool; CI does not run it.
#
#   tests/tools/sanitizer_loop.sh [RUNS] [TEST...]
#
# RUNS defaults to 50; the tests default to the assistant's, the analysis
# wizard's and the document detail's. Builds them in build-asan-loop/ (or in
# the build folder HB_LOOP_BUILD names) and prints one line per failed run
# (its log is kept) and a count per test. Leak checking is off: a test ends
# with requests and one-off waits still pending, and their coroutine frames
# are then reported as leaks although nothing lost them for good.
# HB_LOOP_JOBS runs that many side by side (default: one per core), each in a
# home of its own (scripts/with-test-home).
set -euo pipefail
cd "$(dirname "$0")/../.."

runs="${1:-50}"
shift || true
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
  tests=(test_ask2_page test_analyze_doc_event2_page test_doc_detail)
fi
list=$(IFS=';'; echo "${tests[*]}")
build="${HB_LOOP_BUILD:-build-asan-loop}"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/hearthbox-ccache}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHB_SANITIZE=ON -DHB_CORE_ONLY=ON \
  -DHB_UI_TESTS="$list" -DHB_DEBUG_INFO=lines >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${tests[@]}"

export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' TZ=UTC
export HB_SCREENSHOT_DIR="$PWD/$build/screenshots"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
if command -v llvm-symbolizer >/dev/null; then export ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer)"; fi
rm -rf "$build"/loop-logs
mkdir -p "$build"/loop-logs
jobs="${HB_LOOP_JOBS:-$(nproc)}"
status=0
for t in "${tests[@]}"; do
  # Runs go side by side; a failed run keeps its log.
  seq 1 "$runs" | xargs -P "$jobs" -I{} bash -c '
    log=$2/loop-logs/$0-$1.log
    home=$PWD/$2/loop-homes/$0-$1
    if scripts/with-test-home "$home" "$2"/tests/"$0" >"$log" 2>&1; then rm -f "$log"; else echo "$0: run $1 failed ($log)"; fi
    rm -rf "$home"' "$t" {} "$build"
  failed=$(find "$build"/loop-logs -name "$t-*.log" | wc -l)
  echo "$t: $((runs - failed)) of $runs runs passed"
  [ "$failed" -eq 0 ] || status=1
done
exit $status
