#!/usr/bin/env bash
# Starts the real app on the default audio device (the PulseAudio null sink the test
# command sets up), holds the computer key "a" down in its window and records the
# sink's monitor: the note must be heard, and nothing before it.
#   app_plays_key.sh <Kelvora binary> <xwindow helper>
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi
if ! pactl info >/dev/null 2>&1 || ! pactl list short sinks | grep -q "^[0-9]*\s*out\s"; then
    echo "no PulseAudio sink named out: skipped"; exit 77
fi

tmp=$(mktemp -d)
pid="" recorder=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "$recorder" ] && kill "$recorder" 2>/dev/null; rm -rf "$tmp"' EXIT
export HOME="$tmp/home" KELVORA_DOCUMENTS_DIR="$tmp/docs" KELVORA_APPDATA_DIR="$tmp/appdata" KELVORA_SHARED_DIR="$tmp/shared"
mkdir -p "$HOME"
# ALSA reaches PulseAudio through the user's configuration.
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"

"$xwindow" prepare
"$app" >"$tmp/out.log" 2>&1 &
pid=$!

if ! "$xwindow" wait Kelvora 30; then
    kill -0 "$pid" 2>/dev/null || echo "the app exited without a window (is another Kelvora running? $(pgrep -a Kelvora))"
    cat "$tmp/out.log"; exit 1
fi
sleep 2   # the engine is built in the background after the window shows

rate=44100
parec --device=out.monitor --format=s16le --rate=$rate --channels=2 --latency-msec=20 > "$tmp/captured.raw" &
recorder=$!
sleep 1
"$xwindow" key Kelvora a 1 || { echo "could not press the key"; exit 1; }
sleep 1
kill "$recorder"; wait "$recorder" 2>/dev/null; recorder=""

"$xwindow" close Kelvora 5 >/dev/null 2>&1
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done

# Peak of the first half second (before the key) and of the whole take, in samples.
read -r before overall < <(od -An -v -td2 -w2 "$tmp/captured.raw" | awk -v head=$((rate * 2 / 2)) '
    { v = $1 < 0 ? -$1 : $1; if (NR <= head && v > b) b = v; if (v > a) a = v }
    END { print b + 0, a + 0 }')

bytes=$(stat -c %s "$tmp/captured.raw")
echo "recorded $bytes bytes; peak before the key $before, overall $overall (of 32767)"

if [ "$bytes" -lt $((rate * 4)) ]; then echo "the recording is too short"; cat "$tmp/out.log"; exit 1; fi
if [ "$overall" -lt 1000 ]; then echo "the note was not heard"; cat "$tmp/out.log"; exit 1; fi
if [ "$before" -ge 100 ]; then echo "sound before the key was pressed"; exit 1; fi
exit 0
