#!/usr/bin/env bash
# Signs in to Hearthbox under a screen reader's load, several times over:
# each run starts the demo stand-in, then the application on a virtual
# display with accessibility on and the AT-SPI bus of a private D-Bus session
# (with a throw-away keyring), while tests/tools/atspi_walk.py walks the
# accessible tree every 250 ms and drives the window through it (the steps
# file). The application's exit status of each run is reported; 139 is a
# crash (SIGSEGV). With HB_GDB=1 the application runs under gdb, and a
# crash's backtrace of every thread is kept in the run's app.log.
# HB_SCREEN sets the virtual display (default 1280x800x24); on a smaller one
# home's list scrolls, and a pull builds it again under the scroll bar.
# HB_RESTART_STEPS names more steps files, one more start of the application
# each, in the same session (stand-in, settings and keyring).
#
#   tests/tools/a11y_sign_in_runs.sh [RUNS] [STEPS_FILE]
#
# Needs xvfb, at-spi2-core, python3-pyatspi, dbus and gnome-keyring (the
# last from scripts/setup), and a build of hearthbox and hearthbox-standin
# in build/ (or HB_BUILD_DIR).
set -uo pipefail
cd "$(dirname "$0")/../.."

runs="${1:-6}"
steps="${2:-tests/tools/a11y_sign_in.steps}"
build="${HB_BUILD_DIR:-build}"
here="$PWD"

if [ "${1:-}" = "--one-run" ]; then
    # Inside the private D-Bus session and the virtual display.
    scratch="$2"; steps="$3"
    "$here/$build/tests/standin/hearthbox-standin" --demo ${HB_STANDIN_ARGS:-} >"$scratch/standin.log" 2>&1 &
    standin=$!
    base=""
    for _ in $(seq 1 100); do
        base=$(sed -n 's/^hearthbox-standin listening on \(http:[^ ]*\).*/\1/p' "$scratch/standin.log" | head -n 1)
        [ -n "$base" ] && break
        sleep 0.1
    done
    debugger=()
    if [ "${HB_GDB:-0}" = "1" ]; then
        # gdb's status is its own: a crash is told by its report (below).
        debugger=(gdb -q -batch -ex run -ex "thread apply all bt" --args)
    fi
    # The first start with the steps file, then one more start for each file
    # of HB_RESTART_STEPS (space-separated), with the same stand-in, settings
    # and keyring: what the application kept is found by the next start.
    # Their logs are app.log, walk.log, then app-2.log, walk-2.log and so on.
    status=0
    start=1
    for each in "$steps" ${HB_RESTART_STEPS:-}; do
        suffix=""
        [ "$start" -gt 1 ] && suffix="-$start"
        case "$each" in /*) ;; *) each="$here/$each" ;; esac
        env HEARTHBOX_API_BASE="$base" HEARTHBOX_WEB_BASE="$base" HEARTHBOX_CONNECTIVITY_HOST=localhost \
            XDG_CONFIG_HOME="$scratch/config" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
            "${debugger[@]}" "$here/$build/src/hearthbox" >"$scratch/app$suffix.log" 2>&1 &
        app=$!
        HB_STANDIN_LOG="$scratch/standin.log" /usr/bin/python3 "$here/tests/tools/atspi_walk.py" --seconds "${HB_RUN_SECONDS:-40}" --steps "$each" ${HB_WALK_ARGS:-} \
            >"$scratch/walk$suffix.log" 2>&1 &
        walker=$!
        wait "$walker"
        if kill -0 "$app" 2>/dev/null; then
            kill "$app"
            wait "$app"
            this=0  # still alive when the walk ended
        else
            wait "$app"
            this=$?
        fi
        if [ "${#debugger[@]}" -gt 0 ] && grep -q "received signal SIG" "$scratch/app$suffix.log"; then
            this=139
        fi
        [ "$this" -gt "$status" ] && status=$this
        start=$((start + 1))
    done
    kill "$standin" 2>/dev/null
    wait "$standin" 2>/dev/null
    exit "$status"
fi

crashes=0
for run in $(seq 1 "$runs"); do
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/hb-a11y.XXXXXX")
    mkdir -p "$scratch/config"
    xvfb-run -a -s "-screen 0 ${HB_SCREEN:-1280x800x24}" \
        scripts/with-keyring "$0" --one-run "$scratch" "$here/$steps"
    status=$?
    left=$(sed -n 's/.*walks, \([0-9]*\) steps left.*/\1/p' "$scratch/walk.log")
    walks=$(sed -n 's/^atspi_walk: \([0-9]*\) walks.*/\1/p' "$scratch/walk.log")
    echo "run $run: exit status $status, ${walks:-?} walks, ${left:-?} steps left (logs in $scratch)"
    [ "$status" -ge 128 ] && crashes=$((crashes + 1))
done
echo "$crashes crashes in $runs runs"
[ "$crashes" -eq 0 ]
