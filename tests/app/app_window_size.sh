#!/usr/bin/env bash
# The window opens at the size the learner's file holds, also when the app was killed
# (kill -9: no clean quit to write anything) in each of three rounds before.
#   app_window_size.sh <Kelvora binary> <xwindow helper>
set -u

app=$1 xwindow=$2
width=1100 height=760

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"

learner() { echo "$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn"; }
before_launch() {
    sed -i "0,/<props /s//<props currentScreenWidth=\"$width\" currentScreenHeight=\"$height\" /" "$(learner)"
}

fail() { echo "$1"; cat "$tmp/out.log"; exit 1; }
home_shown() { grep -q "^screen 1 shown" "$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt" 2>/dev/null; }
wait_home() { for _ in $(seq 300); do home_shown && return 0; sleep 0.1; done; return 1; }

start_app
for round in 1 2 3 4; do
    wait_home || fail "round $round: the home screen did not show"
    sleep 1   # the set-up's last layout has written the file
    read -r w h _ < <("$xwindow" geometry Kelvora)
    echo "round $round: the window opened at $w x $h"
    [ "$w" -eq "$width" ] && [ "$h" -eq "$height" ] || fail "round $round: the window opened at $w x $h, not $width x $height"
    [ "$round" -eq 4 ] && break

    kill -9 "$pid"; wait "$pid" 2>/dev/null
    rm -f "$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt"
    "$xwindow" prepare
    "$app" >>"$tmp/out.log" 2>&1 &
    pid=$!
    export XWINDOW_PID=$pid
    "$xwindow" wait Kelvora 30 >/dev/null || fail "round $((round + 1)): no window after the kill"
done

close_app || fail "$closed"
exit 0
