#!/usr/bin/env bash
# A lesson run from end to end in the real window, by mouse and keyboard: the demo
# learner opens the first lesson from the sidebar (made here a one-patch challenge),
# goes to the Challenge tab and, with the right-arrow key alone, starts, submits the
# starting patch and finishes. With a hidden patch equal to the starting patch the header
# shows three lit stars, the results panel three filled ones, and "Next Lesson" opens the
# next lesson, unlocked; the learner's file holds the lesson finished with score 3. With
# a hidden patch that differs, no star is lit and the file records nothing of the lesson.
# With two patches (both the starting patch) the file holds the progress after the first
# submit, and after the finish the score without it.
#   app_lesson_finish.sh <Kelvora binary> <xwindow helper> <3|0> [patches, 1 or 2]
set -u

app=$1 xwindow=$2 stars=$3 patches=${4:-1}

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
require_audio_sink

# The first lesson of the demo course with one patch: the starting patch itself (the
# reset file) to win untouched, or the demo's "Hollow Square", whose waveform differs.
before_launch() {
    local content folder
    content="$(dirname "$app")/content/shared/Challenges"
    folder="$KELVORA_SHARED_DIR/Application Support/Kelvora/Challenges/The Orlimar/01 Your Basic Sound/01 Saw and Pulse Waveforms"
    mkdir -p "$folder/Presets"
    if [ "$stars" -eq 3 ]; then
        cp "$content/Reset" "$folder/Presets/Fixture Patch"
    else
        cp "$content/The Orlimar/01 Your Basic Sound/01 Saw and Pulse Waveforms/Presets/Hollow Square" "$folder/Presets/Fixture Patch"
    fi
    local presets='p0="Fixture Patch"' midiseqs='p0="Hollow Square"'
    if [ "$patches" -eq 2 ]; then
        presets="$presets"' p1="Fixture Patch"' midiseqs="$midiseqs"' p1="Hollow Square"'
    fi
    cat > "$folder/Index.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<challenge>
  <controls osc1Label="1" osc1Wave="1" osc1PW="1"/>
  <presets $presets/>
  <midiseqs $midiseqs/>
</challenge>
XML
}

start_app
. "$(dirname "$0")/lesson_steps.sh"

before=$(lesson_element "Saw and Pulse Waveforms")
nextBefore=$(lesson_element "Quiz 1")

# 1. The lesson from its row, the first of the open first level; then its Challenge tab.
open_lesson_row 28
in_file "$learner" 'currentLesson="Saw and Pulse Waveforms"' || fail "the learner's file does not name the lesson"
sleep 1
shot "lesson-$stars-$patches-1-demonstration"
challenge_tab
sleep 1
shot "lesson-$stars-$patches-2-challenge"
wait_for 10 keyboard_shown || fail "the challenge tab shows no synth panel"

# 2. Start, then Submit: the header draws its three stars, lit by the patch's result.
press_until 6 header_stars_drawn || { challenge_tab; press_until 6 header_stars_drawn; } || fail "no result after Start and Submit"
sleep 0.5
shot "lesson-$stars-$patches-3-submitted"
lit=$(header_lit)
[ "$lit" -eq "$stars" ] || { shot "lesson-$stars-$patches-3-unlit"; fail "the header lights $lit stars where $stars were earned (it shows $(header_colours))"; }

if [ "$patches" -eq 2 ]; then
    # The progress so far, kept for a resume; then "Next" and the second patch's submit.
    matches "$learner" '<progress presetCount="1" isRetrying="0">' || fail "no progress after the first patch: $(flat "$learner" | grep -o '<progress.*</progress>')"
    matches "$learner" '<scores p0="3.0" p1="0.0"/>' || fail "the progress does not hold the first patch's stars: $(flat "$learner" | grep -o '<progress.*</progress>')"
    stars_gone() { ! header_stars_drawn; }
    press_until 4 stars_gone || fail "\"Next\" did not clear the patch's result"
    press_until 6 header_stars_drawn || fail "no result for the second patch"
    [ "$(header_lit)" -eq "$stars" ] || fail "the second patch did not win $stars stars"
fi

# 3. Finish: the results panel covers the screen with the lesson's stars filled.
press_until 4 panel_shown || fail "the results panel did not show"
sleep 1
shot "lesson-$stars-$patches-4-results"
lit=$(panel_lit)
[ "$lit" -eq "$stars" ] || fail "the results panel fills $lit stars where $stars were earned"

if [ "$stars" -eq 0 ]; then
    # Nothing of the lesson is written: not finished, no score, the next lesson locked.
    [ "$(lesson_element "Saw and Pulse Waveforms")" = "$before" ] || fail "a failed lesson changed its record: $(lesson_element "Saw and Pulse Waveforms")"
    [ "$(lesson_element "Quiz 1")" = "$nextBefore" ] || fail "a failed lesson unlocked the next: $(lesson_element "Quiz 1")"
    close_app || fail "$closed"
    exit 0
fi

matches "$learner" '<lesson name="Saw and Pulse Waveforms"[^>]*finished="true"' || fail "the lesson is not finished: $(lesson_element "Saw and Pulse Waveforms")"
matches "$learner" '<lesson name="Saw and Pulse Waveforms"[^>]*score="3"' || fail "the lesson's score is not 3: $(lesson_element "Saw and Pulse Waveforms")"
matches "$learner" '<lesson name="Quiz 1"[^>]*ul="true"' || fail "the next lesson is still locked: $(lesson_element "Quiz 1")"
in_file "$learner" '<progress' && fail "the progress outlived the finish"

# 4. "Next Lesson", in the middle 500 units down, opens the quiz that follows.
"$xwindow" click Kelvora "$(content_x "$(content_w) / 2")" "$(content_y '516 * s')"
wait_for 30 shown_times 3 1 || fail "\"Next Lesson\" did not open the next lesson"
in_file "$learner" 'currentLesson="Quiz 1"' || fail "the learner's file does not name the next lesson"
sleep 1
shot "lesson-$stars-$patches-5-next-lesson"

close_app || fail "$closed"
exit 0
