#!/usr/bin/env bash
# The demo quiz in the real window, driven by a learner with the mouse and the letter keys:
# "Quiz 1" opens from the sidebar and its first question is heard on the sink; every answer
# wrong, also in the retry pass, leaves the lesson unfinished; opened again, one miss that
# is put right in the retry pass finishes it and unlocks the next lesson.
#   app_quiz.sh <Kelvora binary> <xwindow helper>
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
require_audio_sink

# The demo learner with the first lesson passed, so "Quiz 1" is open, and the sidebar wide.
eval "original_$(declare -f seed_learner)"
seed_learner() {
    original_seed_learner
    perl -0pi -e 's/<props /<props sidebarIsVisible="true" /;
                  s/(name="Saw and Pulse Waveforms".*?)finished="false"/$1finished="true"/s;
                  s/(name="Quiz 1".*?)ul="false"/$1ul="true"/s' "$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn"
}

start_app

log="$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt"
. "$(dirname "$0")/lesson_steps.sh"

# One key as a learner types it, then time for the screen to answer.
press() { "$xwindow" key Kelvora "$1" 0.1 >/dev/null || fail "could not press $1"; sleep "${2:-0.8}"; }

# Picks the letters in turn, each followed by Next (the right arrow).
answer_all() { for letter in "$@"; do press "$letter"; press Right 1.2; done; }

wait_for 20 shown_times 1 1 || fail "the home screen did not show"
sleep 1
measure 1000

# The first level is open; "Quiz 1" is its second lesson row.
sx=$(px '12 * s') top=$(px '24 + 82 * s + 1 * s') row=$(px '28 * s')
quizX=$((sx + $(px '80 * s'))) quizY=$((top + 2 * row + row / 2))

# 1. Open it from the sidebar while the sink is recorded: the first question plays itself.
parec --device=out.monitor --format=s16le --rate=44100 --channels=1 --latency-msec=20 > "$tmp/heard.raw" &
recorder=$!
"$xwindow" click Kelvora "$quizX" "$quizY"
wait_for 30 shown_times 3 1 || { kill "$recorder"; fail "the quiz did not open from the sidebar"; }
sleep 2
kill "$recorder"; wait "$recorder" 2>/dev/null
peak=$(od -An -v -td2 -w2 "$tmp/heard.raw" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > p) p = v } END { print p + 0 }')
echo "first question: peak $peak (of 32767) on the sink"
[ "$peak" -ge 1000 ] || fail "the audio question was not heard"
shot quiz-e2e-1-first-question

# 2. Every answer wrong (the demo's answers are b a b a b), the retried ones too: no star.
answer_all a b a b a
shot quiz-e2e-2-retry
answer_all a b a b a
sleep 1
shot quiz-e2e-3-no-star
matches "$learner" 'name="Quiz 1"[^>]*finished="false"' || fail "a quiz without a star finished the lesson"

# 3. Opened again from the sidebar: question 1 missed, the rest right, then question 1 right
#    in the retry pass.
"$xwindow" click Kelvora "$quizX" "$quizY"
wait_for 30 shown_times 3 2 || fail "the quiz did not open again"
sleep 2
answer_all a a b a b
shot quiz-e2e-4-retry-question
answer_all b
wait_for 20 matches "$learner" 'name="Quiz 1"[^>]*finished="true"' || fail "three stars did not finish the lesson"
sleep 0.5
shot quiz-e2e-5-three-stars
matches "$learner" 'name="Quiz 1"[^>]*score="3"' || fail "the lesson's score is not 3"
matches "$learner" 'name="On Your Own 1"[^>]*ul="true"' || fail "the next lesson was not unlocked"

close_app || fail "$closed"
exit 0
