#!/usr/bin/env bash
# A thousand lesson links in a burst, as later starts hand them over, half to the demo's
# Quiz 1 and half to packs nobody has. The app takes one at a time and keeps only the
# newest waiting: it comes to rest on the last link's screen or its one alert, with its
# resident memory within 20 MB of what it was before, and a SIGTERM at any moment of the
# burst ends it with status 0 within 3 s (KELVORA_QUIT_LIMIT_MS for a sanitizer's build).
#   app_link_burst.sh <Kelvora binary> <xwindow helper> <row>
# Rows:
#   screen   the last link opens Quiz 1: the quiz screen, no alert
#   alert    the last link names a pack that does not exist: its "Lesson Not Found" alone
#   term     SIGTERM 0.2 s and 0.8 s into the burst, and just after its end
set -u

limit_ms=${KELVORA_QUIT_LIMIT_MS:-3000}
links=1000
rest_mb=20

app=$1 xwindow=$2 row=$3
dialog=untitled:Kelvora

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

here=$(cd "$(dirname "$0")" && pwd)
. "$here/start_app.sh"

# A sanitizer keeps freed memory aside and maps its shadow: resident memory says nothing there.
sanitized=$(ldd "$app" | awk '/lib[at]san\.so/ { print "yes"; exit }')

shot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/link-burst-$row-$1.png"
    fi
}

fail() { echo "$row: $1"; tail -40 "$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt" 2>/dev/null; cat "$tmp/out.log" 2>/dev/null; exit 1; }

resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
alerts() { "$xwindow" count "$dialog"; }

quiz='kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201'
quiz_opened="openLinkedLesson 1. Your Basic Sound / Quiz 1 as screen 3"

# The burst's links, the last one as the row asks; each carries its number.
write_links() {
    local last=$1 i
    for ((i = 1; i <= links; i++)); do
        if { [ "$i" -lt "$links" ] && [ $((i % 2)) -eq 0 ]; } || { [ "$i" -eq "$links" ] && [ "$last" = quiz ]; }; then
            echo "$quiz&burst=$i"
        else
            echo "kelvora://lesson?lessonPack=Pack%20$i&level=Level%201&lesson=Lesson%201&burst=$i"
        fi
    done > "$tmp/links.txt"
}

# Started, home, then one link to Quiz 1 first: the state the burst is measured from is
# the screen it should end on.
start_warm() {
    start_app
    wait_for 30 startup_log_has "screen 1 shown" || fail "the home screen did not show"
    echo "$quiz&burst=0" > "$tmp/warm.txt"
    "$here/send_links.py" "$pid" "$tmp/warm.txt" >/dev/null || fail "could not hand the first link over"
    wait_for 20 startup_log_has "$quiz_opened" || fail "the first link did not open Quiz 1"
    sleep 2
}

startup_log_has() { startup_log | grep -q -F -- "$1"; }

expect_exit_after_term() {
    local what=$1 started status took
    started=$(date +%s%N)
    kill -TERM "$pid"
    for _ in $(seq $((limit_ms / 50 + 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    took=$(( ($(date +%s%N) - started) / 1000000 ))
    kill -0 "$pid" 2>/dev/null && { shot "$what-still-running"; fail "$what: still running $took ms after SIGTERM"; }
    wait "$pid"; status=$?; pid=""
    echo "$row, $what: exit status $status after $took ms"
    [ "$status" -eq 0 ] || fail "$what: exit status $status"
    [ "$took" -le "$limit_ms" ] || fail "$what: took more than $limit_ms ms"
    if grep -E -q "JUCE Assertion|Leaked objects|Sanitizer|runtime error:|killing thread by force" "$tmp/out.log"; then
        fail "$what: a report in the app's output"
    fi
}

case "$row" in
    screen|alert)
        start_warm
        before=$(resident_kb)
        last=$([ "$row" = screen ] && echo quiz || echo pack)
        write_links "$last"
        "$here/send_links.py" "$pid" "$tmp/links.txt" || fail "the links were not handed over"

        last_taken() { startup_log_has "burst=$links"; }
        wait_for 30 last_taken || fail "the last link was never taken"
        if [ "$row" = screen ]; then
            rested() { startup_log | sed -n "/burst=$links\b/,\$p" | grep -q -F "$quiz_opened"; }
        else
            rested() { [ "$(alerts)" -ge 1 ]; }
        fi
        wait_for 20 rested || { shot unrested; fail "the app did not come to rest on the last link"; }
        sleep 2
        shot rest
        after=$(resident_kb)

        # Both logs keep their last 128 KB only: the count is of what they still hold.
        dropped=$(link_log | grep -c "Deeplink Dropped")
        echo "$row: at least $dropped links dropped; resident $((before / 1024)) MB before, $((after / 1024)) MB after"

        [ "$dropped" -gt 0 ] || fail "no link was dropped: they were all handled"
        [ "$(alerts)" -eq "$([ "$row" = alert ] && echo 1 || echo 0)" ] \
            || { shot alerts; fail "$(alerts) alerts open at rest"; }
        if [ -z "$sanitized" ]; then
            [ "$after" -le "$((before + rest_mb * 1024))" ] || fail "resident memory grew from $before kB to $after kB"
        fi

        expect_exit_after_term "term at rest" ;;

    term)
        for moment in 0.2 0.8 end; do
            start_warm
            write_links quiz
            "$here/send_links.py" "$pid" "$tmp/links.txt" > "$tmp/sent.txt" 2>&1 &
            sender=$!
            if [ "$moment" = end ]; then wait "$sender"; else sleep "$moment"; fi
            expect_exit_after_term "SIGTERM at $moment"
            wait "$sender" 2>/dev/null
            rm -rf "$tmp"
        done ;;

    *)
        fail "no such row" ;;
esac

exit 0
