#!/usr/bin/env bash
# A learner's first minute on the real app: language, name, consent, home; the second
# start goes straight home. Then a first run whose name page is met with Escape and a
# quit request, and one killed outright whose files the next start reads.
#   app_first_run.sh <Kelvora binary> <xwindow helper>
# Prints the time from start to home (a figure, not a pass mark).
set -u

app=$1 xwindow=$2
dialog=untitled:Kelvora

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
start_app fresh
log="$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt"
# A first run writes the settings into the shared folder: the account has none of its own.
settings="$KELVORA_SHARED_DIR/Application Support/Kelvora/UsersMaster2.xml"

fail() { echo "$1"; cat "$log" "$tmp/out.log" 2>/dev/null; exit 1; }

screenshot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/$1.png"
    fi
}

# Waits until the start-up log holds a line.
wait_for_log() {
    for _ in $(seq 150); do grep -q -F -- "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done
    return 1
}

# Clicks a point given in design units of a dialog 400 (user window) or 500 (alert)
# units wide: the app scales its dialogs with the display.
click_dialog() {
    local design=$1 x=$2 y=$3 width
    read -r width _ < <("$xwindow" geometry "$dialog") || fail "no dialog to click"
    "$xwindow" click "$dialog" "$(awk -v w="$width" -v d="$design" -v v="$x" 'BEGIN { printf "%d", v * w / d }')" \
                               "$(awk -v w="$width" -v d="$design" -v v="$y" -v t="$4" 'BEGIN { printf "%d", t + v * w / d }')"
}

relaunch() {
    "$app" >>"$tmp/out.log" 2>&1 &
    pid=$!
    export XWINDOW_PID=$pid   # only this run's windows, not those of tests running beside it
}

# Ends the app as the system would, again each second; fails unless it exits with 0.
quit_cleanly() {
    for _ in $(seq 30); do
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
    done
    kill -0 "$pid" 2>/dev/null && fail "$1: the app did not quit"
    wait "$pid"; local status=$?; pid=""
    [ "$status" -eq 0 ] || fail "$1: exit status $status"
    ! thread_killed || fail "$1: a thread was killed by force"
}

# The language page, then its Enter button (first row, English).
answer_language_page() {
    "$xwindow" wait "$dialog" 30 >/dev/null || fail "no language page"
    sleep 0.5
    screenshot app-first-run-language
    click_dialog 400 102 237 15
    wait_for_log "triggerNewUser" || fail "the name page did not follow the language"
    sleep 0.5
    "$xwindow" wait "$dialog" 10 >/dev/null || fail "no name page"
}

#==============================================================================
# 1. First run to home, then a second start straight home.
answer_language_page
screenshot app-first-run-name
"$xwindow" type "$dialog" "Ada" || fail "could not type the name"
"$xwindow" key "$dialog" Return 0.05
wait_for_log "TopComponent::setupUser" || fail "Return did not accept the name"
sleep 0.5
screenshot app-first-run-consent
click_dialog 500 250 212 0   # "Yes"

"$xwindow" wait Kelvora 30 >/dev/null || fail "the first run never reached the main window"
wait_for_log "newUserReady" || fail "the set-up did not finish"
home=$(date +%s.%N)
echo "first run: start to home $(awk -v a="$started" -v b="$home" 'BEGIN { printf "%.2f", b - a }') s (language, name and consent answered by the script)"
sleep 1
screenshot app-first-run-home

[ -f "$KELVORA_DOCUMENTS_DIR/Kelvora/Ada.syn" ] || fail "no user file in the documents folder"
grep -q 'analyticsOK="true"' "$settings" || fail "the consent answer was not stored"
grep -q "lastUser=\"$KELVORA_DOCUMENTS_DIR/Kelvora/Ada.syn\"" "$settings" || fail "the new user is not the last user"
quit_cleanly "first run"

: > "$log"
started=$(date +%s.%N)
relaunch
"$xwindow" wait Kelvora 30 >/dev/null || fail "the second start did not reach the main window"
home=$(date +%s.%N)
echo "second start: start to home $(awk -v a="$started" -v b="$home" 'BEGIN { printf "%.2f", b - a }') s"
sleep 1
"$xwindow" wait "$dialog" 0 >/dev/null 2>&1 && fail "the second start asked something"
grep -q "triggerNewUser\|firstTime" "$log" && fail "the second start ran the first run again"
quit_cleanly "second start"

#==============================================================================
# 2. Escape on the first user's name page changes nothing; a quit request still ends the app.
rm -rf "$tmp/docs" "$tmp/appdata" "$tmp/shared" "$tmp/home"/.local "$tmp/home"/.config
mkdir -p "$tmp/docs"
relaunch
answer_language_page
"$xwindow" key "$dialog" Escape 0.05
sleep 1
"$xwindow" wait "$dialog" 1 >/dev/null || fail "Escape dismissed the first user's name page"
kill -0 "$pid" 2>/dev/null || fail "Escape ended the app"
quit_cleanly "escape, then quit"

#==============================================================================
# 3. Killed during the first run, after the name: the next start reads what it left.
rm -rf "$tmp/docs" "$tmp/appdata" "$tmp/shared"
mkdir -p "$tmp/docs"
relaunch
answer_language_page
"$xwindow" type "$dialog" "Bo" || fail "could not type the name"
"$xwindow" key "$dialog" Return 0.05
wait_for_log "TopComponent::setupUser" || fail "Return did not accept the name"
kill -9 "$pid"; wait "$pid" 2>/dev/null; pid=""

relaunch
sleep 1
"$xwindow" wait "$dialog" 30 >/dev/null || fail "after the kill: no consent question"
sleep 0.5
click_dialog 500 250 212 0   # "Yes"
"$xwindow" wait Kelvora 30 >/dev/null || fail "after the kill the next start did not reach the main window"
grep -q "userStats->setupUser callback succes" "$log" || fail "after the kill the user was not set up"
quit_cleanly "after the kill"
exit 0
