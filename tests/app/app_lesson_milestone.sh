#!/usr/bin/env bash
# Rewards in the real window, on the default audio device (the PulseAudio null sink the
# test command sets up), whose monitor is recorded.
#   milestone    a learner one lesson short of the second milestone (everything through
#                level "11" finished but "Group 3", id 700, made here a one-patch challenge
#                won untouched) opens that lesson from the sidebar, finishes it with the
#                keyboard and presses "Next Lesson": home shows the milestone popup, the
#                fanfare is heard, the file records level 2; "Continue" closes the popup.
#   certificate  a learner past the last milestone presses "Certificate" on the home page:
#                the certificate shows and its sound is heard, on the first display only.
#   app_lesson_milestone.sh <Kelvora binary> <xwindow helper> milestone|certificate
set -u

app=$1 xwindow=$2 mode=$3

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
require_audio_sink

rate=44100

# Lessons through level "11" finished (all of them for the certificate), and "Group 3"
# with one patch, the starting patch itself.
before_launch() {
    local content folder
    python3 - "$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn" "$mode" <<'PY'
import re, sys
path, mode = sys.argv[1], sys.argv[2]
text = open(path).read()
if mode == "certificate":
    text = text.replace('finished="false"', 'finished="true"').replace('score="0"', 'score="3"')
    head, rest = text.split('>', 1)
    text = head + '><lastMilestoneNotified level="4" dateAccomplished="March-5-2024"/>' + rest
else:
    head, rest = text.split('<level name="12.', 1)
    head = head.replace('finished="false"', 'finished="true"').replace('ul="false"', 'ul="true"')
    head = re.sub(r'(<lesson name="Group 3"[^>]*?)finished="true"', r'\1finished="false"', head)
    text = head + '<level name="12.' + rest
open(path, "w").write(text)
PY
    content="$(dirname "$app")/content/shared/Challenges"
    folder="$KELVORA_SHARED_DIR/Application Support/Kelvora/Challenges/The Orlimar/11 Moving the Filter/07 Group 3"
    mkdir -p "$folder/Presets"
    cp "$content/Reset" "$folder/Presets/Fixture Patch"
    cat > "$folder/Index.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<challenge>
  <controls filterLabel="1" cutoff="1" res="1"/>
  <presets p0="Fixture Patch"/>
  <midiseqs p0="Pluck Sweep"/>
</challenge>
XML
}

# The sink's monitor, recorded from now until stop_recording, which prints the peak (of
# 32767) and how long it was loud, in seconds.
start_recording() {
    parec --device=out.monitor --format=s16le --rate=$rate --channels=1 --latency-msec=20 > "$tmp/captured.raw" &
    recorder=$!
    for _ in $(seq 100); do
        [ "$(stat -c %s "$tmp/captured.raw")" -ge $((rate / 10)) ] && break
        sleep 0.05
    done
}
stop_recording() {
    kill "$recorder"; wait "$recorder" 2>/dev/null
    od -An -v -td2 -w2 "$tmp/captured.raw" | awk -v rate=$rate '
        { v = $1 < 0 ? -$1 : $1; if (v > peak) peak = v
          block = int((NR - 1) / (rate / 100)); if (v > b[block]) b[block] = v; blocks = block + 1 }
        END { loud = 0; for (i = 0; i < blocks; ++i) if (b[i] >= 1000) ++loud; printf "%d %.2f\n", peak + 0, loud / 100 }'
}
# True once half a second of the sink is quiet.
quiet() { local p; start_recording; sleep 0.5; read -r p _ < <(stop_recording); [ "$p" -lt 100 ]; }

start_app
. "$(dirname "$0")/lesson_steps.sh"

# The home page (the module right of the sidebar) and the popup over it: black, with its
# "Continue" button 256 units wide, 401 units down, in the middle.
home_x() { content_x "$(content_w) / 2"; }
popup_shown() { colour_is "$(content_x '8 * s')" "$(content_y '8 * s')" 000000; }
popup_gone() { ! popup_shown; }

# The certificate covers the whole window, header included, in its grey.
certificate_shown() { colour_is "$(px 'W / 2')" 28 495156; }
certificate_gone() { ! certificate_shown; }

if [ "$mode" = certificate ]; then
    wait_for 20 shown_times 1 1 || fail "the home screen did not show"
    sleep 1
    measure 719
    sidebar_units=47
    # "Certificate" ends flush with the right of the 672-unit area centred in the page.
    certificate_x=$(content_x "($(content_w) - 672 * s) / 2 + 603 * s")
    shot certificate-1-home
    in_file "$learner" '<certificateDisplayed' && fail "the certificate was recorded before it showed"

    for display in first second; do
        start_recording
        "$xwindow" click Kelvora "$certificate_x" "$(content_y '92 * s')"
        wait_for 10 certificate_shown || fail "\"Certificate\" did not show the certificate ($display display)"
        sleep 2.5
        read -r peak loud < <(stop_recording)
        echo "$display display: peak $peak, loud for ${loud}s"
        shot "certificate-2-$display"

        if [ "$display" = first ]; then
            [ "$peak" -ge 1000 ] || fail "the certificate's sound was not heard"
            awk -v l="$loud" 'BEGIN { exit !(l >= 0.9 && l <= 2.2) }' || fail "loud for ${loud}s where the sound lasts 1.4 s"
            wait_for 5 in_file "$learner" '<certificateDisplayed' || fail "the first display was not recorded"
        else
            [ "$peak" -lt 1000 ] || fail "the certificate sounded again"
        fi

        # Its close button, a cross 34 units in from the right, 37 down.
        "$xwindow" click Kelvora "$(px 'W - 34 * s')" "$(px '24 + 37 * s')"
        wait_for 10 certificate_gone || fail "the certificate did not close"
    done

    [ "$(flat "$learner" | grep -o '<certificateDisplayed' | wc -l)" -eq 1 ] || fail "the display was recorded more than once"
    close_app || fail "$closed"
    exit 0
fi

# 1. "Group 3", the second row of the open level "11" (the closed first level's row above).
open_lesson_row 96
in_file "$learner" 'currentLesson="Group 3"' || fail "the learner's file does not name Group 3"
sleep 1
challenge_tab
sleep 1
press_until 6 header_stars_drawn || { challenge_tab; press_until 6 header_stars_drawn; } || fail "no result after Start and Submit"
[ "$(header_lit)" -eq 3 ] || fail "the starting patch did not win three stars"
press_until 4 panel_shown || fail "the results panel did not show"
matches "$learner" '<lesson name="Group 3"[^>]*finished="true"' || fail "Group 3 is not finished: $(lesson_element "Group 3")"
in_file "$learner" '<lastMilestoneNotified' && fail "the milestone was recorded before home showed it"

# 2. "Next Lesson": home, with the popup and its fanfare once the results' sound is over.
wait_for 10 quiet || fail "the sink did not fall quiet after the results"
shot milestone-1-results
start_recording
"$xwindow" click Kelvora "$(content_x "$(content_w) / 2")" "$(content_y '516 * s')"
wait_for 30 shown_times 1 2 || fail "\"Next Lesson\" did not go home"
sleep 3
read -r peak loud < <(stop_recording)
echo "home after the milestone: peak $peak, loud for ${loud}s"
shot milestone-2-popup
[ "$peak" -ge 1000 ] || fail "the fanfare was not heard"
# One fanfare of 1.2 s, no more.
awk -v l="$loud" 'BEGIN { exit !(l >= 0.8 && l <= 2.0) }' || fail "loud for ${loud}s where the fanfare lasts 1.2 s"
popup_shown || fail "the popup does not cover the home page"
matches "$learner" '<lastMilestoneNotified level="2"' || fail "level 2 was not recorded"

# 3. "Continue" closes the popup.
"$xwindow" click Kelvora "$(home_x)" "$(content_y '425 * s')"
wait_for 10 popup_gone || fail "\"Continue\" did not close the popup"
sleep 0.5
shot milestone-3-continued

close_app || fail "$closed"
exit 0
