#!/usr/bin/env bash
# Starts the real app on the default audio device (the PulseAudio null sink the test
# command sets up), opens the standalone synth from the menu, holds the computer key "a"
# down in its window and records the sink's monitor: the note must be heard, and nothing
# before it.
#   app_plays_key.sh <Kelvora binary> <xwindow helper>
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
require_audio_sink
start_app

# The learner lands at home: "Options" > "Launch Standalone Synth" opens the synth (points
# in the window: "Options" at 80 on the bar, the item the second row of its menu).
sleep 1
"$xwindow" click Kelvora 80 11
if ! "$xwindow" wait menu 5; then echo "the Options menu did not open"; cat "$tmp/out.log"; exit 1; fi
sleep 0.3
"$xwindow" click Kelvora 136 83

# The synth's screen shows once its engine is built; keys pressed while the program is
# busy building it would only be handled, and heard, once it is done.
synth_shown() { startup_log | grep -q "^screen 5 shown"; }
if ! wait_for 60 synth_shown; then echo "the standalone synth did not show"; cat "$tmp/out.log"; exit 1; fi

rate=44100

# One take: half a second of quiet, the key held for a second, half a second of release.
# Prints the peak before the key and over the whole take, in samples (of 32767).
take() {
    parec --device=out.monitor --format=s16le --rate=$rate --channels=2 --latency-msec=20 > "$tmp/captured.raw" &
    recorder=$!
    # Half a second recorded, however long the recorder took to start.
    for _ in $(seq 100); do
        [ "$(stat -c %s "$tmp/captured.raw")" -ge $((rate * 4 / 2)) ] && break
        sleep 0.05
    done
    "$xwindow" key Kelvora a 1 || { echo "could not press the key" >&2; }
    sleep 0.5
    kill "$recorder"; wait "$recorder" 2>/dev/null; recorder=""
    od -An -v -td2 -w2 "$tmp/captured.raw" | awk -v head=$((rate * 2 * 4 / 10)) '
        { v = $1 < 0 ? -$1 : $1; if (NR <= head && v > b) b = v; if (v > a) a = v }
        END { print b + 0, a + 0 }'
}

# Half a second of the sink's monitor; prints its peak.
quiet_peak() {
    timeout 0.5 parec --device=out.monitor --format=s16le --rate=$rate --channels=2 --latency-msec=20 > "$tmp/quiet.raw"
    od -An -v -td2 -w2 "$tmp/quiet.raw" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > a) a = v } END { print a + 0 }'
}

# A player whose first key is not heard yet presses it again, once the sink is quiet.
# Before the first key nothing may sound; before a later one, a sound is the earlier key
# that a loaded machine handled late, and that take does not count.
heard=0
for attempt in 1 2 3 4 5 6; do
    if [ "$attempt" -gt 1 ]; then
        for _ in $(seq 10); do [ "$(quiet_peak)" -lt 100 ] && break; done
    fi
    read -r before overall < <(take)
    echo "take $attempt: peak before the key $before, overall $overall (of 32767)"
    if [ "$before" -ge 100 ]; then
        if [ "$attempt" -eq 1 ]; then echo "sound before the key was pressed"; cat "$tmp/out.log"; exit 1; fi
        echo "an earlier key was heard late"
    elif [ "$overall" -ge 1000 ]; then
        heard=1; break
    fi
    sleep 1
done

"$xwindow" close Kelvora 5 >/dev/null 2>&1
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done

if [ "$heard" -ne 1 ]; then echo "the note was not heard"; cat "$tmp/out.log"; exit 1; fi
exit 0
