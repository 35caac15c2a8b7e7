#!/usr/bin/env bash
# Quitting while a start-up prompt waits for the learner, as a desktop logout does: one
# SIGTERM must end the app with status 0 within 2 s (KELVORA_QUIT_LIMIT_MS for a
# sanitizer's slower build), with no assertion, leak or sanitizer report and no thread
# killed by force. Answering a prompt "cancel" leads to another prompt, so a quit that
# only answered them would never get through.
#   app_quit_at_prompt.sh <Kelvora binary> <xwindow helper> <row>
# Rows:
#   missing    the settings name a learner whose file is gone: "... is missing"
#   corrupt    the learner's file cut in half: "...'s props are corrupt or missing"
#   language   a first run's language page
#   name       a first run's name page
#   consent    a first run's question whether usage information may be collected
set -u

limit_ms=${KELVORA_QUIT_LIMIT_MS:-2000}

app=$1 xwindow=$2 row=$3
dialog=untitled:Kelvora

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"

shot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/quit-at-prompt-$row.png"
    fi
}

fail() { echo "$row: $1"; cat "$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt" "$tmp/out.log" 2>/dev/null; exit 1; }
logged() { grep -q -F -- "$1" "$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt" 2>/dev/null; }

# A dialog 400 (user window) or 500 (alert) units wide, clicked at a point in its units.
click_dialog() {
    local design=$1 x=$2 y=$3 top=$4 width
    read -r width _ < <("$xwindow" geometry "$dialog") || fail "no dialog to click"
    "$xwindow" click "$dialog" "$(awk -v w="$width" -v d="$design" -v v="$x" 'BEGIN { printf "%d", v * w / d }')" \
                               "$(awk -v w="$width" -v d="$design" -v v="$y" -v t="$top" 'BEGIN { printf "%d", t + v * w / d }')"
}

learner() { echo "$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn"; }

before_launch() {
    case "$row" in
        missing)
            seed_learner
            rm -f "$(learner)" ;;
        corrupt)
            seed_learner
            head -c "$(( $(stat -c %s "$(learner)") / 2 ))" "$(learner)" > "$(learner).half"
            mv "$(learner).half" "$(learner)" ;;
    esac
}

# Every row starts without waiting for the main window: a prompt comes before it.
start_app fresh

case "$row" in
    missing|corrupt|language) ;;
    name|consent)
        "$xwindow" wait "$dialog" 30 >/dev/null || fail "no language page"
        sleep 0.5
        click_dialog 400 102 237 15   # Enter, on English
        wait_for 15 logged "triggerNewUser" || fail "the name page did not follow the language"

        if [ "$row" = consent ]; then
            "$xwindow" wait "$dialog" 10 >/dev/null || fail "no name page"
            sleep 0.5
            "$xwindow" type "$dialog" "Ada" || fail "could not type the name"
            "$xwindow" key "$dialog" Return 0.05
            wait_for 15 logged "TopComponent::setupUser" || fail "Return did not accept the name"
        fi ;;
    *)
        fail "no such row" ;;
esac

"$xwindow" wait "$dialog" 30 >/dev/null || fail "the prompt did not come"
sleep 1
shot

started=$(date +%s%N)
kill -TERM "$pid"

for _ in $(seq $((limit_ms / 50 + 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
took=$(( ($(date +%s%N) - started) / 1000000 ))
kill -0 "$pid" 2>/dev/null && fail "still running $took ms after SIGTERM"

wait "$pid"; status=$?; pid=""
echo "$row: exit status $status after $took ms"
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$took" -le "$limit_ms" ] || fail "took more than $limit_ms ms"

if grep -E -q "JUCE Assertion|Leaked objects|Sanitizer|runtime error:|killing thread by force" "$tmp/out.log"; then
    fail "a report in the app's output"
fi

exit 0
