#!/usr/bin/env bash
# Quitting the real app with something open over the window: the row's dialog, pop-up or
# screen is opened, then the window's close button is pressed (and, in a second run,
# SIGTERM is sent, as a desktop session does). Each run must end with status 0 within
# 2 s of the request (KELVORA_QUIT_LIMIT_MS, for a sanitizer's slower build), with no
# assertion, leak or sanitizer report in the app's output.
#   app_quit_with_open.sh <Kelvora binary> <xwindow helper> <content server binary> <row>
# Rows:
#   none         nothing open (the baseline)
#   prefs        Options > "Preferences..."
#   audio        Options > "MIDI and Audio Settings..."
#   about        Help > "About Kelvora"
#   review       the review question, which the home screen asks of a learner due for it
#   feedback     Help > "Send Feedback", sent to a server that accepts and never answers
#   download     Options > "Download Lesson Packs...", a pack whose first archive stalls
#   update       the update pop-up that a start shows when a newer version is announced
#   certificate  the certificate of a learner past the last milestone
#   helpvideo    Help > Help Videos > "Overview"
#   lesson       a lesson with its challenge started: closing asks first, and the test
#                answers "Yes"; SIGTERM leaves without asking
# Points are in the window: the bar's "Options" at 89 and "Help " at 331; menu rows are 36
# pixels high with separators of 4 below the 24-pixel bar.
set -u

limit_ms=${KELVORA_QUIT_LIMIT_MS:-2000}

app=$1 xwindow=$2 server=$3 row=$4

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

here=$(cd "$(dirname "$0")" && pwd)
fixtures=$(cd "$here/../fixtures" && pwd)
. "$here/start_app.sh"

untitled=untitled:Kelvora
feedback=" "

shot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/quit-$row-$1.png"
    fi
}

fail() { echo "$row: $1"; cat "$tmp/out.log" 2>/dev/null; exit 1; }

home_shown() { startup_log | grep -q "^screen 1 shown"; }
logged() { link_log | grep -q -F -- "$1"; }

#==============================================================================
# What each row puts in place before the start, and how it opens its thing.

before_launch() {
    local learner="$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn"
    local settings="$KELVORA_APPDATA_DIR/Application Support/Kelvora/UsersMaster2.xml"

    case "$row" in
        review)
            # Every hint of the home tour seen, and the settings' record due for the question.
            sed -i 's|</props>|<hints welcome="1" toc="1" audioOutput="1" helpVid="1"/></props>|' "$learner"
            sed -i 's|/>$|><review doPrompt="1" lessonMinimum="0" lastScore="3" promptcount="0"/></users>|' "$settings" ;;
        certificate)
            python3 - "$learner" <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
text = text.replace('finished="false"', 'finished="true"').replace('score="0"', 'score="3"')
head, rest = text.split('>', 1)
open(path, "w").write(head + '><lastMilestoneNotified level="4" dateAccomplished="March-5-2024"/>' + rest)
PY
            ;;
    esac
}

# Servers a row needs, started once for both runs; stopped by the exit trap.
silent_pid=""
work=$(mktemp -d)
cleanup() {
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
    [ -n "$silent_pid" ] && kill "$silent_pid" 2>/dev/null
    rm -rf "${tmp:-}" "$work" "${TMPDIR:-/tmp}/kelvora-server-$$.log"
}

case "$row" in
    feedback)
        "$here/silent_server.py" "$work/silent.log" > "$work/port" &
        silent_pid=$!
        for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
        [ -s "$work/port" ] || { echo "the silent server did not start"; cleanup; exit 1; }
        cat > "$work/services.xml" <<XML
<services>
  <setting name="feedbackEndpoint" value="http://127.0.0.1:$(cat "$work/port")/sendFeedback.php"/>
</services>
XML
        export KELVORA_SERVICES_FILE="$work/services.xml" ;;
    download)
        start_content_server --stall "/packs/Challenges/Night Drive/Master.zip" ;;
    update)
        start_content_server --update "$fixtures/updates/newer-app.xml" ;;
esac

open_row() {
    case "$row" in
        none) ;;
        prefs)
            choose_from_bar 89 310 window_up Preferences || fail "Preferences did not open" ;;
        audio)
            choose_from_bar 89 42 window_up "$untitled" || fail "the audio settings did not open" ;;
        about)
            choose_from_bar 331 234 window_up "$untitled" || fail "the About box did not open" ;;
        review)
            wait_for 10 window_up "$untitled" || fail "the review question did not come" ;;
        feedback)
            choose_from_bar 331 82 window_up "$feedback" || fail "the feedback window did not open"
            sleep 0.5
            local fw
            read -r fw _ < <("$xwindow" geometry "$feedback")
            form() { awk -v s="$(awk -v w="$fw" 'BEGIN { print w / 400 }')" "BEGIN { printf \"%d %d\", $1, $2 }"; }
            "$xwindow" click "$feedback" $(form "200 * s" "15 + 153 * s")
            "$xwindow" type "$feedback" "learner@example.com"
            "$xwindow" click "$feedback" $(form "200 * s" "15 + 230 * s")
            "$xwindow" type "$feedback" "Quitting while this is sent"
            sent() { grep -q request "$work/silent.log" 2>/dev/null; }
            for _ in 1 2 3; do
                "$xwindow" click "$feedback" $(form "92 * s" "15 + 320 * s")
                wait_for 5 sent && break
            done
            sent || fail "the form was not sent" ;;
        download)
            choose_from_bar 89 158 logged DownloadDisplay || fail "the download window did not open"
            sleep 1
            measure_bar_layout
            "$xwindow" click Kelvora "$(px 'W - 150 * s')" "$(px '24 + 309 * s')"
            stalled() { logged "installing Master" && logged "inputstream valid"; }
            wait_for 20 stalled || fail "the download did not start" ;;
        update)
            wait_for 20 logged "offering 2.3.001" || fail "the start did not offer 2.3.001" ;;
        certificate)
            . "$here/lesson_steps.sh"
            fail() { echo "$row: $1"; cat "$tmp/out.log" 2>/dev/null; exit 1; }
            sleep 1
            measure 719
            sidebar_units=47
            certificate_shown() { colour_is "$(px 'W / 2')" 28 495156; }
            for _ in 1 2 3; do
                "$xwindow" click Kelvora "$(content_x "($(content_w) - 672 * s) / 2 + 603 * s")" "$(content_y '92 * s')"
                wait_for 5 certificate_shown && break
            done
            certificate_shown || fail "the certificate did not show" ;;
        helpvideo)
            opened() { startup_log | grep -q "launchHelpVideo Overview"; }
            for _ in 1 2 3; do
                choose_from_bar 331 42 true
                sleep 1
                "$xwindow" click Kelvora 526 41
                wait_for 5 opened && break
            done
            opened || fail "the help video did not open" ;;
        lesson)
            . "$here/lesson_steps.sh"
            fail() { echo "$row: $1"; cat "$tmp/out.log" 2>/dev/null; exit 1; }
            open_lesson_row 28
            sleep 1
            challenge_tab
            wait_for 10 keyboard_shown || { challenge_tab; wait_for 10 keyboard_shown; } || fail "the challenge tab shows no synth panel"
            sleep 0.5
            # Start: the learner's file notes the lesson's progress once it has begun.
            "$xwindow" key Kelvora Right 0.1
            sleep 2 ;;
        *)
            fail "no such row" ;;
    esac
}

# The quit question of a started lesson, an alert 500 units wide: "Yes", its first button,
# is centred 212 units down.
answer_yes() {
    local aw
    wait_for 5 window_up "$untitled" || fail "closing a started lesson did not ask first"
    sleep 0.3
    shot close-question
    read -r aw _ < <("$xwindow" geometry "$untitled")
    "$xwindow" click "$untitled" "$((aw / 2))" "$((aw * 212 / 500))"
}

#==============================================================================
# One run: start, open, then end the given way; prints the time the app took to go.
run() {
    local how=$1 status started ended took
    start_app
    trap cleanup EXIT
    wait_for 30 home_shown || fail "the home screen did not show"
    sleep 0.5
    open_row
    sleep 0.5
    shot "$how"

    if [ "$how" = term ]; then
        started=$(date +%s%N)
        kill -TERM "$pid"
    else
        "$xwindow" close Kelvora 1 >/dev/null 2>&1
        [ "$row" = lesson ] && answer_yes
        started=$(date +%s%N)
    fi

    for _ in $(seq $((limit_ms / 50 + 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    ended=$(date +%s%N)

    if kill -0 "$pid" 2>/dev/null; then
        shot "$how-still-running"
        fail "$how: still running $((limit_ms + 500)) ms after the request"
    fi

    wait "$pid"; status=$?; pid=""
    took=$(( (ended - started) / 1000000 ))
    echo "$row, $how: exit status $status after $took ms"
    [ "$status" -eq 0 ] || fail "$how: exit status $status"
    [ "$took" -le "$limit_ms" ] || fail "$how: took more than $limit_ms ms"

    if grep -E -q "JUCE Assertion|Leaked objects|Sanitizer|runtime error:|killing thread by force" "$tmp/out.log"; then
        fail "$how: a report in the app's output"
    fi

    rm -rf "$tmp"
}

run close
run term
exit 0
