#!/usr/bin/env bash
# Runs widget tests with accessibility on and a screen reader inside the
# process, under AddressSanitizer and UndefinedBehaviorSanitizer with freed
# memory filled: an accessibility event or a kept accessible interface that
# names a widget already deleted then crashes in Qt at once (Qt is not
# instrumented, so ASan alone would not see Qt read it). A developer tool;
# CI does not run it.
#
#   tests/tools/a11y_sanitizer_sweep.sh [TEST...]
#
# Each test runs on a virtual display (the xcb platform, where Qt's AT-SPI
# bridge turns accessibility on) in a private D-Bus session whose AT-SPI bus
# is started first, with tests/tools/screen_reader_preload.cpp preloaded:
# it reads the node of every event as the bridge does and, every
# HB_READER_MS milliseconds (default 5), the nodes it heard of and the whole
# tree; it also reports every accessibility event or interface lookup that
# names an object past its destroyed() signal. The tests default to every
# test program of the build (HB_SWEEP_BUILD, default build-asan-app, a
# sanitizer build of everything). One line per test; "CRASH" marks a fault
# signal or a sanitizer report, "NAMES DESTROYED" such a report of the
# reader, and the log of either is kept under $HB_SWEEP_BUILD/sweep-logs/
# (the first stack of each place). Checks that fail are counted, not
# judged: focus and window activation differ on a display without a window
# manager. HB_SWEEP_JOBS runs that many side by side (default: one per core).
set -uo pipefail
cd "$(dirname "$0")/../.."
here="$PWD"
build="${HB_SWEEP_BUILD:-build-asan-app}"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/hearthbox-ccache}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
if [ "${1:-}" != "--one" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHB_SANITIZE=ON -DHB_UNITY=ON \
    -DHB_DEBUG_INFO=lines >/dev/null || exit 1
  if [ $# -gt 0 ]; then
    cmake --build "$build" -j "$(nproc)" --target "$@" || exit 1
  else
    cmake --build "$build" -j "$(nproc)" || exit 1
  fi
  # The reader is not instrumented: it reads through Qt as a client does.
  # shellcheck disable=SC2046
  c++ -std=c++20 -O1 -g -fPIC -shared tests/tools/screen_reader_preload.cpp -o "$build/screen_reader_preload.so" \
    $(pkg-config --cflags --libs Qt6Gui Qt6Core) -ldl || exit 1
  tests=("$@")
  if [ ${#tests[@]} -eq 0 ]; then
    mapfile -t tests < <(cd "$build/tests" && for f in test_*; do [ -f "$f" ] && [ -x "$f" ] && echo "$f"; done)
  fi
  rm -rf "$build/sweep-logs" "$build/sweep-homes"
  mkdir -p "$build/sweep-logs"
  printf '%s\n' "${tests[@]}" | xargs -P "${HB_SWEEP_JOBS:-$(nproc)}" -I{} "$0" --one {} \
    | sort | tee "$build/sweep-logs/summary.txt"
  crashes=$(grep -c CRASH "$build/sweep-logs/summary.txt")
  namings=$(grep -c "NAMES DESTROYED" "$build/sweep-logs/summary.txt")
  echo "$crashes crashes, $namings tests naming destroyed objects, in ${#tests[@]} tests"
  [ "$crashes" -eq 0 ] && [ "$namings" -eq 0 ]
  exit
fi

# --one TEST: one test, inside its own display and session.
t="$2"
log="$here/$build/sweep-logs/$t.log"
inner='dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; exec "$@"'
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_LOGGING_RULES='qt.qpa.*=false' TZ=UTC \
  HB_SCREENSHOT_DIR="$here/$build/screenshots" HB_READER_MS="${HB_READER_MS:-5}" \
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:max_free_fill_size=1048576:free_fill_byte=90 \
  UBSAN_OPTIONS=print_stacktrace=1 ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer || true)" \
  LD_PRELOAD="$here/$build/screen_reader_preload.so" \
  timeout 900 xvfb-run -a -s '-screen 0 1280x900x24' \
  scripts/with-test-home "$here/$build/sweep-homes/$t" scripts/with-keyring bash -c "$inner" sh "$here/$build/tests/$t" \
  >"$log" 2>&1
status=$?
failed=$(grep -c '^FAIL!' "$log")
events=$(sed -n 's/^\[reader\] \([0-9]*\) events$/\1/p' "$log" | head -n 1)
verdict=ok
# A test's own abort (a check that could not go on) is not a crash.
if grep -q "ERROR: AddressSanitizer\|runtime error:\|Received signal \(11\|7\|4\|8\) " "$log"; then
  verdict=CRASH
elif grep -q "^\[reader\] .* names an object" "$log"; then
  verdict="NAMES DESTROYED"
elif [ "$status" -eq 124 ]; then
  verdict="timed out"
else
  rm -f "$log"
fi
echo "$t: $verdict (exit $status, $failed failed checks${events:+, $events events})"
