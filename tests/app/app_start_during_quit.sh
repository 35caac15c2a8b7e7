#!/usr/bin/env bash
# A start during a quit keeps its link: SIGTERM to the running app, then, 0 to 400 ms
# later, a start with a lesson link. The quitting app takes no link and ends with status 0;
# the start waits for it, runs on as the next instance and opens the linked lesson.
#   app_start_during_quit.sh <Kelvora binary> <xwindow helper> <row>
# Rows:
#   delays  a start 0, 100, 200 and 400 ms after SIGTERM, each the running app of the next
#   long    a runtime folder whose socket path would be 160 bytes, over the 108 an address
#           holds: a start hands its link to the running app, and one right after SIGTERM
#           opens its link as the next instance
set -u

app=$1 xwindow=$2 row=$3

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

here=$(cd "$(dirname "$0")" && pwd)
. "$here/start_app.sh"

fail() {
    echo "$row: $1"
    tail -20 "$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt" 2>/dev/null
    for log in "$tmp"/out*.log; do echo "== $log"; tail -20 "$log"; done
    exit 1
}

quiz='kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201'
opened="openLinkedLesson 1. Your Basic Sound / Quiz 1 as screen 3"

home_shown() { startup_log | grep -q "^screen 1 shown"; }
has() { grep -q -F -- "$2" "$1" 2>/dev/null; }

before_launch() {
    if [ "$row" = long ]; then
        # The test run's sound server stays in reach from the other folder.
        [ -n "${XDG_RUNTIME_DIR:-}" ] && export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
        export XDG_RUNTIME_DIR="$tmp/$(head -c 140 /dev/zero | tr '\0' 'r')"
        mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    fi
}

# SIGTERM to the running app, and $1 ms later a start with the link tagged $2: the app ends
# with status 0, and the start becomes the running app ($pid) with the lesson open.
quit_then_start() {
    local delay=$1 tag=$2 old=$pid status log="$tmp/out-$2.log"
    kill -TERM "$old"
    sleep "$(awk -v ms="$delay" 'BEGIN { print ms / 1000 }')"
    "$app" "$quiz&tag=$tag" >"$log" 2>&1 &
    pid=$!
    export XWINDOW_PID=$pid

    # A sanitizer's build quits and starts several times slower: the waits are generous.
    for _ in $(seq 600); do kill -0 "$old" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$old" 2>/dev/null && fail "$tag: the app still runs 60 s after SIGTERM"
    wait "$old"; status=$?
    [ "$status" -eq 0 ] || fail "$tag: the app ended with status $status after SIGTERM"

    wait_for 60 has "$log" "$opened" || fail "$tag: the start did not open its link"
    has "$log" "processDeepLink $quiz&tag=$tag" || fail "$tag: the start opened another link"
    kill -0 "$pid" 2>/dev/null || fail "$tag: the start did not run on"
    "$xwindow" wait Kelvora 30 >/dev/null || fail "$tag: the start shows no window"
    echo "$row: a start $delay ms after SIGTERM opened its link as the next instance"
}

start_app
wait_for 30 home_shown || fail "the home screen did not show"

case "$row" in
    delays)
        for delay in 0 100 200 400; do
            quit_then_start "$delay" "after-$delay"
        done ;;
    long)
        ! has "$tmp/out.log" "could not listen" || fail "the app runs without a listener"
        timeout 30 "$app" "$quiz&tag=handed" >"$tmp/out-handed.log" 2>&1 || fail "the start that hands over failed"
        wait_for 20 has "$tmp/out.log" "$opened" || fail "the running app did not open the link handed to it"
        quit_then_start 0 long ;;
    *)
        fail "no such row" ;;
esac

close_app term || fail "$closed"
exit 0
