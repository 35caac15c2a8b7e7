#!/usr/bin/env bash
# The running app holds its learners' folder, but where its socket would be is unusable: a
# second start with a lesson link runs no second instance; it shows, within 3 s, a message
# that the link could not be passed on, opens no main window, writes nothing in the data
# folders (the running app's learner file byte for byte as it was) and exits with status 1
# once the message is closed. The running app quits cleanly after it.
#   app_unreachable_instance.sh <Kelvora binary> <xwindow helper> <row>
# Rows: where the socket's folder would be, $TMPDIR/kelvora-<uid> (never the real one in /tmp):
#   open          no XDG_RUNTIME_DIR, the folder open to others (0755); a start without a
#                 link then says that Kelvora is already running, likewise
#   runtime-open  XDG_RUNTIME_DIR open to others, the folder too
#   long-link     an XDG_RUNTIME_DIR too long for a socket address, the folder a symbolic
#                 link to a private one
#   long-file     likewise, the folder a file
#   long-other    likewise, the folder another user's, private to them (needs root)
set -u

app=$1 xwindow=$2 row=$3

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi
if [ "$row" = long-other ] && [ "$(id -u)" -ne 0 ]; then echo "needs root to plant another user's folder: skipped"; exit 77; fi

here=$(cd "$(dirname "$0")" && pwd)
. "$here/start_app.sh"

# A sanitizer's build starts several times slower.
limit=3
ldd "$app" | grep -q -E 'lib[at]san\.so' && limit=10

dialog=untitled:Kelvora
quiz='kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201'
second=""

fail() {
    echo "$row: $1"
    [ -n "$second" ] && kill -9 "$second" 2>/dev/null
    tail -20 "$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt" 2>/dev/null
    for log in "$tmp"/*.log; do echo "== $log"; tail -20 "$log"; done
    exit 1
}

shot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/unreachable-$row-$1.png"
    fi
}

before_launch() {
    # The test run's sound server stays in reach from another runtime folder.
    [ -n "${XDG_RUNTIME_DIR:-}" ] && export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    export TMPDIR="$tmp/t"
    mkdir -p "$TMPDIR"
    local planted="$TMPDIR/kelvora-$(id -u)"

    case "$row" in
        open) unset XDG_RUNTIME_DIR ;;
        runtime-open) export XDG_RUNTIME_DIR="$tmp/run"; mkdir -p "$XDG_RUNTIME_DIR"; chmod 755 "$XDG_RUNTIME_DIR" ;;
        long-*) export XDG_RUNTIME_DIR="$tmp/$(head -c 140 /dev/zero | tr '\0' 'r')"
                mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR" ;;
        *) fail "no such row" ;;
    esac

    case "$row" in
        open|runtime-open) mkdir -m 755 "$planted" ;;
        long-link) mkdir -m 700 "$tmp/elsewhere"; ln -s "$tmp/elsewhere" "$planted" ;;
        long-file) echo "not a folder" > "$planted" ;;
        long-other) mkdir -m 700 "$planted"; chown 65534:65534 "$planted" ;;
    esac
}

# Every file in the data folders with its checksum, but the running app's own logs (it may
# still be writing its start-up): of those, the names and how many starts they tell of.
data_files() {
    (cd "$tmp" && find docs appdata shared -type f | sort \
        && find docs appdata shared -type f ! -path docs/Kelvora/StartupLog.txt ! -path docs/Kelvora/Log.txt -print0 \
               | sort -z | xargs -0 sha256sum)
    grep -c -F "Begin Startup Log" "$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt"
}

# A start with the given arguments: its message within the limit, no main window, nothing
# written, and once the message is closed, its end with status 1.
unreachable_start() {
    local what=$1 before started took status; shift
    before=$(data_files)
    started=$(date +%s%N)
    "$app" "$@" >"$tmp/$what.log" 2>&1 &
    second=$!

    XWINDOW_PID=$second "$xwindow" wait "$dialog" "$((limit + 1))" >/dev/null || { shot "$what-none"; fail "$what: no message"; }
    took=$(( ($(date +%s%N) - started) / 1000000 ))
    echo "$row, $what: the message showed $took ms after the start"
    [ "$took" -le $((limit * 1000)) ] || fail "$what: the message took $took ms"
    shot "$what"

    # Never a second main window, and the running app's windows are its own.
    sleep 0.5
    [ "$(XWINDOW_PID=$second "$xwindow" count Kelvora)" -eq 0 ] || fail "$what: a second main window"
    kill -0 "$second" 2>/dev/null || fail "$what: it ended before the message was closed"

    # "Close", in the alert's design units (500 wide), scaled as the app scales it. A first
    # click may only focus the window, and a loaded machine can miss one: up to five.
    local width
    for _ in 1 2 3 4 5; do
        read -r width _ < <(XWINDOW_PID=$second "$xwindow" geometry "$dialog") || break
        XWINDOW_PID=$second "$xwindow" click "$dialog" "$((250 * width / 500))" "$((212 * width / 500))"
        for _ in $(seq 20); do kill -0 "$second" 2>/dev/null || break 2; sleep 0.1; done
    done
    for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$second" 2>/dev/null && fail "$what: still running 10 s after the message was closed"
    wait "$second"; status=$?; second=""
    [ "$status" -eq 1 ] || fail "$what: exit status $status"
    ! grep -E -q "JUCE Assertion|Leaked objects|Sanitizer|runtime error:" "$tmp/$what.log" || fail "$what: a report in its output"

    [ "$(data_files)" = "$before" ] || { diff <(echo "$before") <(data_files); fail "$what: the data folders changed"; }
    ! cat "$KELVORA_DOCUMENTS_DIR"/Kelvora/*.txt | grep -q -F "tag=second" || fail "$what: its link is in a log"
}

start_app
wait_for 30 eval 'startup_log | grep -q "^screen 1 shown"' || fail "the home screen did not show"
learner=$(sha256sum < "$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn")

unreachable_start link "$quiz&tag=second"
[ "$row" = open ] && unreachable_start plain

kill -0 "$pid" 2>/dev/null || fail "the running app went away"
[ "$(sha256sum < "$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn")" = "$learner" ] || fail "the learner file changed"

close_app term || fail "$closed"
exit 0
