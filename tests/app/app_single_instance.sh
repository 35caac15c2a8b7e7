#!/usr/bin/env bash
# One instance per user and data folder: a second start hands its link to the first
# and ends without a window; other folders run side by side; a killed instance
# never blocks the next start. Also checks the start-up log's order.
#   app_single_instance.sh <Kelvora binary> <xwindow helper>
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
start_app
log="$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt"
fail() { echo "$1"; cat "$log" "$tmp/out.log" 2>/dev/null; exit 1; }

# The start-up log's lines, in order.
expected=("Begin Startup Log" "Version 2.3.000 (100)" "TopComponent constructor" "buildInterface"
          "finishAppLoad" "Initialize: " "handleAsyncUpdate" "userStats->setupUser callback succes" "fromMenu is 0")
line=0
for text in "${expected[@]}"; do
    found=$(grep -n -F -- "$text" "$log" | head -1 | cut -d: -f1)
    [ -n "$found" ] && [ "$found" -gt "$line" ] || fail "start-up log: \"$text\" missing or out of order"
    line=$found
done

# Asks a process to end as the system would, again each second (a quit while a
# screen is still loading is ignored); leaves its exit status in $ended.
terminate() {
    for _ in $(seq 30); do
        kill -TERM "$1" 2>/dev/null
        for _ in $(seq 10); do kill -0 "$1" 2>/dev/null || break 2; sleep 0.1; done
    done
    wait "$1"; ended=$?
}

# A second start with a quoted link: handed over, exit 0, no second window.
link='kelvora://lesson?lessonPack=The%20Orlimar&level=1&lesson=2'
timeout 20 "$app" "\"$link\"" >"$tmp/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status"
for _ in $(seq 50); do grep -q -F "processDeepLink $link" "$log" && break; sleep 0.1; done
grep -q -F "Another instance started: \"$link\"" "$log" || fail "the first did not log the second start"
grep -q -F "processDeepLink $link" "$log" || fail "the link did not reach the controller unquoted"
kill -0 "$pid" 2>/dev/null || fail "the first instance went away"

# Other folders: a second program of its own.
other=$(mktemp -d)
KELVORA_DOCUMENTS_DIR="$other/docs" KELVORA_APPDATA_DIR="$other/appdata" KELVORA_SHARED_DIR="$other/shared" \
    "$app" >"$other/out.log" 2>&1 &
side=$!
sleep 3
kill -0 "$side" 2>/dev/null || { rm -rf "$other"; fail "an instance with other folders did not keep running"; }
terminate "$side"; side_status=$ended
rm -rf "$other"
[ "$side_status" -eq 0 ] || fail "the side-by-side instance ended with $side_status"

# A killed first instance leaves its socket behind; the next start runs all the same.
kill -9 "$pid"; wait "$pid" 2>/dev/null
"$xwindow" prepare
"$app" >"$tmp/third.log" 2>&1 &
pid=$!
export XWINDOW_PID=$pid
"$xwindow" wait Kelvora 30 >/dev/null || fail "no window after the first was killed"
kill -0 "$pid" 2>/dev/null || fail "the start after a kill did not keep running"

terminate "$pid"; status=$ended; pid=""
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
exit 0
