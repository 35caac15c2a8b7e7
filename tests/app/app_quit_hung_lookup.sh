#!/usr/bin/env bash
# Quitting and closing while the network's name server never answers (a Wi-Fi without
# internet, a dropped VPN): the services' names are under ".example", whose look-ups the
# preloaded library holds for 20 s. Each row must end (the app with status 0, a window
# by going) within 2 s of the request (KELVORA_QUIT_LIMIT_MS for a sanitizer's slower
# build), with no thread killed by force, no assertion, leak or sanitizer report.
#   app_quit_hung_lookup.sh <Kelvora binary> <xwindow helper> <content server> <slow_lookup library> <row>
# Rows:
#   term       SIGTERM 1 s, then (a second run) 3 s after the window appears, while the
#              start's Remakes and update checks look up their server
#   close      the window's close button 2 s after it appears
#   menu       File > "Quit" 2 s after the window appears
#   feedback   Help > "Send Feedback" sent, then its window closed while the send looks up
#   download   a pack's download looking up its archive server (and the download webhook
#              its own), paused, then the download window closed; then SIGTERM
#   language   a first run's choice of Japanese, which rebuilds the controller while the
#              Remakes check looks up; then SIGTERM on the name page
#   link       a link to a pack nobody has handed over, so the product site is asked which
#              packs it offers: the window's File menu opens within KELVORA_ANSWER_LIMIT_MS
#              (100 ms) of a click while the site is asked, then SIGTERM; and in a second
#              run SIGTERM 0.5 s after the hand-over
# Points are in the window: "File" at 25 and "Help " at 331 on the bar, "Quit" the last
# row of "File" at 119, menu rows 36 pixels high below the 24-pixel bar.
set -u

limit_ms=${KELVORA_QUIT_LIMIT_MS:-2000}
answer_limit_ms=${KELVORA_ANSWER_LIMIT_MS:-100}

app=$1 xwindow=$2 server=$3 library=$4 row=$5

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

here=$(cd "$(dirname "$0")" && pwd)
. "$here/start_app.sh"

# A sanitizer's runtime comes first among the preloaded libraries.
runtime=$(ldd "$app" | awk '/lib[at]san\.so/ { print $3; exit }')
export KELVORA_APP_PRELOAD="${runtime:+$runtime }$library"

hung=https://content.kelvora-test.example
dialog=untitled:Kelvora
feedback=" "
reports="JUCE Assertion|Leaked objects|Sanitizer|runtime error:|killing thread by force|terminate called"

shot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/hung-lookup-$row-$1.png"
    fi
}

fail() { echo "$row: $1"; cat "$tmp/out.log" 2>/dev/null; exit 1; }

logged() { link_log | grep -q -F -- "$1"; }

no_reports() {
    if grep -E -q "$reports" "$tmp/out.log"; then fail "$1: a report in the app's output"; fi
}

ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

# Waits for the app to end after a request made at $1 (nanoseconds); checks the status
# and the time.
expect_exit() {
    local started=$1 what=$2 status took
    for _ in $(seq $((limit_ms / 50 + 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    took=$(ms_since "$started")

    if kill -0 "$pid" 2>/dev/null; then
        shot "$what-still-running"
        fail "$what: still running $took ms after the request"
    fi

    wait "$pid"; status=$?; pid=""
    echo "$row, $what: exit status $status after $took ms"
    [ "$status" -eq 0 ] || fail "$what: exit status $status"
    [ "$took" -le "$limit_ms" ] || fail "$what: took more than $limit_ms ms"
    no_reports "$what"
}

# A dialog 400 (user window) or 500 (alert) units wide, clicked at a point in its units.
click_dialog() {
    local design=$1 x=$2 y=$3 top=$4 width
    read -r width _ < <("$xwindow" geometry "$dialog") || fail "no dialog to click"
    "$xwindow" click "$dialog" "$(awk -v w="$width" -v d="$design" -v v="$x" 'BEGIN { printf "%d", v * w / d }')" \
                               "$(awk -v w="$width" -v d="$design" -v v="$y" -v t="$top" 'BEGIN { printf "%d", t + v * w / d }')"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each name the library holds is written here as its look-up begins.
export KELVORA_SLOW_LOOKUP_LOG="$work/lookups"
looking_up() { grep -q -x -F -- "$1" "$work/lookups" 2>/dev/null; }

# The app's services file holds this one setting (name, value).
use_one_service() {
    printf '<services>\n  <setting name="%s" value="%s"/>\n</services>\n' "$1" "$2" > "$work/services.xml"
    export KELVORA_SERVICES_FILE="$work/services.xml"
}

#==============================================================================
# One run of a row that quits the app from its main window, $2 seconds after it appears.
quit_after() {
    local how=$1 delay=$2 started
    export KELVORA_SERVER_URL=$hung
    start_app
    trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp" "$work"' EXIT
    sleep "$delay"
    shot "$how-$delay"
    looking_up content.kelvora-test.example || fail "the start's checks did not look up their server"

    case "$how" in
        term)
            started=$(date +%s%N)
            kill -TERM "$pid" ;;
        close)
            started=$(date +%s%N)
            "$xwindow" close Kelvora 1 >/dev/null 2>&1 ;;
        menu)
            # The request is the click on "Quit", once the menu is open.
            for _ in 1 2 3; do
                "$xwindow" click Kelvora 25 11
                "$xwindow" wait menu 3 >/dev/null 2>&1 && break
            done
            "$xwindow" wait menu 0 >/dev/null 2>&1 || fail "the File menu did not open"
            sleep 0.2
            started=$(date +%s%N)
            "$xwindow" click Kelvora 34 119 ;;
    esac

    expect_exit "$started" "$how after $delay s"
    rm -rf "$tmp"
}

case "$row" in
    term)
        quit_after term 1
        quit_after term 3 ;;
    close)
        quit_after close 2 ;;
    menu)
        quit_after menu 2 ;;

    feedback)
        export KELVORA_SERVER_URL=$hung
        use_one_service feedbackEndpoint https://feedback.kelvora-test.example/sendFeedback.php
        start_app
        trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp" "$work"' EXIT
        sleep 1
        choose_from_bar 331 82 window_up "$feedback" || fail "the feedback window did not open"
        sleep 0.5
        read -r fw _ < <("$xwindow" geometry "$feedback")
        form() { awk -v s="$(awk -v w="$fw" 'BEGIN { print w / 400 }')" "BEGIN { printf \"%d %d\", $1, $2 }"; }
        "$xwindow" click "$feedback" $(form "200 * s" "15 + 153 * s")
        "$xwindow" type "$feedback" "learner@example.com"
        "$xwindow" click "$feedback" $(form "200 * s" "15 + 230 * s")
        "$xwindow" type "$feedback" "Closed while this is sent"
        for _ in 1 2 3; do
            "$xwindow" click "$feedback" $(form "92 * s" "15 + 320 * s")
            wait_for 5 looking_up feedback.kelvora-test.example && break
        done
        looking_up feedback.kelvora-test.example || fail "the form was not sent"
        sleep 0.5
        shot sending

        started=$(date +%s%N)
        "$xwindow" close "$feedback" 1 >/dev/null 2>&1
        wait_for 5 window_gone "$feedback" || fail "the feedback window did not close"
        took=$(ms_since "$started")
        echo "$row: the window went $took ms after the request"
        [ "$took" -le "$limit_ms" ] || fail "the feedback window took more than $limit_ms ms to close"
        # The window is deleted, and its sender with it, once the dismissal is over.
        sleep 1.5
        kill -0 "$pid" 2>/dev/null || fail "the app ended after the feedback window closed"
        no_reports "closing the feedback window"

        started=$(date +%s%N)
        kill -TERM "$pid"
        expect_exit "$started" term ;;

    download)
        # The catalogue comes from the content server; the archives and the webhook lie on a
        # server whose name never resolves.
        start_content_server --archives-at https://packs.kelvora-test.example
        base=$KELVORA_SERVER_URL
        unset KELVORA_SERVER_URL
        cat > "$work/services.xml" <<XML
<services>
  <setting name="makerSite" value="$base"/>
  <setting name="webService" value="$base"/>
  <setting name="contentServer" value="$hung"/>
  <setting name="webhookAddress" value="https://hooks.kelvora-test.example"/>
  <setting name="webhookId" value="abcdefghij0123456789K"/>
</services>
XML
        export KELVORA_SERVICES_FILE="$work/services.xml"
        # The learner's address is known and usage information allowed, so the start of a
        # download calls the webhook.
        before_launch() {
            sed -i 's|<props |<props email="learner@example.com" |' "$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn"
            sed -i 's|analyticsOK="false"|analyticsOK="true"|' "$KELVORA_APPDATA_DIR/Application Support/Kelvora/UsersMaster2.xml"
        }
        start_app
        trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; kill "$server_pid" 2>/dev/null; rm -rf "$tmp" "$work" "$server_log"' EXIT
        sleep 1
        choose_from_bar 89 158 logged DownloadDisplay || fail "the download window did not open"
        sleep 1
        measure_bar_layout
        started_download() { looking_up packs.kelvora-test.example && looking_up hooks.kelvora-test.example; }
        for _ in 1 2 3; do
            "$xwindow" click Kelvora "$(px 'W - 150 * s')" "$(px '24 + 309 * s')"
            wait_for 5 started_download && break
        done
        started_download || { cat "$work/lookups"; fail "the download and its webhook did not start"; }
        sleep 0.5
        shot looking-up

        # Pause, then Close: the window goes once the paused row is idle.
        started=$(date +%s%N)
        "$xwindow" click Kelvora "$(px 'W - 259 * s')" "$(px '24 + 309 * s')"
        sleep 0.3
        gone() { [ "$("$xwindow" pixel Kelvora "$(px 'W - 59 * s')" "$(px 'H - 24 * s')")" != "$close_colour" ]; }
        close_colour=$("$xwindow" pixel Kelvora "$(px 'W - 59 * s')" "$(px 'H - 24 * s')")
        "$xwindow" click Kelvora "$(px 'W - 59 * s')" "$(px 'H - 24 * s')"
        wait_for 5 gone || { shot still-open; fail "the download window did not close"; }
        took=$(ms_since "$started")
        shot closed
        echo "$row: the window went $took ms after the pause"
        window_up "$dialog" && { shot alert; fail "an alert came up: the window refused to close"; }
        [ "$took" -le "$limit_ms" ] || fail "the download window took more than $limit_ms ms to go"
        no_reports "closing the download window"

        started=$(date +%s%N)
        kill -TERM "$pid"
        expect_exit "$started" term ;;

    language)
        export KELVORA_SERVER_URL=$hung
        start_app fresh
        trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp" "$work"' EXIT
        "$xwindow" wait "$dialog" 30 >/dev/null || fail "no language page"
        wait_for 5 looking_up content.kelvora-test.example || fail "the Remakes check did not look up its server"
        sleep 0.5
        click_dialog 400 100 107 15   # the second row, Japanese
        sleep 0.3
        shot language
        click_dialog 400 102 237 15   # Enter
        rebuilt() { startup_log | grep -c "TopComponent constructor" | grep -q -x 2; }
        wait_for 10 rebuilt || fail "the language choice did not rebuild the controller"
        wait_for 10 window_up "$dialog" || fail "no name page after the language"
        sleep 0.5
        shot name-page
        kill -0 "$pid" 2>/dev/null || fail "the app ended when the controller was rebuilt"
        no_reports "the rebuild"

        started=$(date +%s%N)
        kill -TERM "$pid"
        expect_exit "$started" "term on the name page" ;;

    link)
        export KELVORA_SERVER_URL=$hung
        use_one_service productSite https://site.kelvora-test.example
        nobodys='kelvora://lesson?lessonPack=Night%20Drive&level=23.%20Echo%20Space&lesson=Slow%20Echo'

        # Starts the app and hands the link over from a second start; $handed_over is when
        # that start had handed it over.
        hand_over() {
            start_app
            trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp" "$work"' EXIT
            sleep 1
            timeout 20 "$app" "$nobodys" >"$tmp/second.log" 2>&1 || fail "the second start failed"
            handed_over=$(date +%s%N)
        }

        hand_over
        wait_for 5 looking_up site.kelvora-test.example || fail "the link's pack was not looked up on the site"
        took=$("$xwindow" answers Kelvora 25 11) || { shot no-menu; fail "the File menu did not open"; }
        shot menu-while-asking
        echo "$row: the File menu opened $took ms after the click, $(ms_since "$handed_over") ms after the hand-over"
        [ "$took" -le "$answer_limit_ms" ] || fail "the window took more than $answer_limit_ms ms to answer a click"
        [ "$(ms_since "$handed_over")" -lt 4500 ] || fail "the click came too late to find the site still asked"
        "$xwindow" click Kelvora 700 45
        started=$(date +%s%N)
        kill -TERM "$pid"
        expect_exit "$started" "term while the site is asked"
        rm -rf "$tmp"
        : > "$work/lookups"

        hand_over
        sleep 0.5
        started=$(date +%s%N)
        kill -TERM "$pid"
        expect_exit "$started" "term 0.5 s after the hand-over"
        looking_up site.kelvora-test.example || fail "the link's pack was not looked up on the site" ;;

    *)
        fail "no such row" ;;
esac

exit 0
