#!/usr/bin/env bash
# A learner who has just reached the second milestone (the demo course finished through
# level "11", lesson 700) starts the real app on the default audio device (the PulseAudio
# null sink the test command sets up): the home screen celebrates it, the sink's monitor
# hears the fanfare and the learner's file records level 2. A second start is silent:
# the milestone is celebrated once.
#   app_milestone.sh <Kelvora binary> <xwindow helper>
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
require_audio_sink

rate=44100

# The seeded learner, finished through "Group 3" (level 11, id 700), before the app reads it.
seed_milestone_learner() {
    seed_learner
    python3 - "$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn" <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
head, rest = text.split('<level name="12.', 1)
head = head.replace('finished="false"', 'finished="true"')
open(path, "w").write(head + '<level name="12.' + rest)
PY
}

# Records `seconds` of the sink while `command` runs; prints the peak and how long it was
# loud, in seconds (10 ms blocks).
record() {
    local seconds=$1; shift
    parec --device=out.monitor --format=s16le --rate=$rate --channels=1 --latency-msec=20 > "$tmp/captured.raw" &
    recorder=$!
    for _ in $(seq 100); do
        [ "$(stat -c %s "$tmp/captured.raw")" -ge $((rate / 10)) ] && break
        sleep 0.05
    done
    "$@"
    sleep "$seconds"
    kill "$recorder"; wait "$recorder" 2>/dev/null; recorder=""
    od -An -v -td2 -w2 "$tmp/captured.raw" | awk -v rate=$rate '
        { v = $1 < 0 ? -$1 : $1; if (v > peak) peak = v
          block = int((NR - 1) / (rate / 100)); if (v > b[block]) b[block] = v; blocks = block + 1 }
        END { loud = 0; for (i = 0; i < blocks; ++i) if (b[i] >= 1000) ++loud; printf "%d %.2f\n", peak + 0, loud / 100 }'
}

# Runs inside record's subshell: the app's pid reaches quit through a file.
launch() {
    "$xwindow" prepare
    "$app" >>"$tmp/out.log" 2>&1 &
    pid=$!
    echo "$pid" > "$tmp/pid"
    export XWINDOW_PID=$pid
    "$xwindow" wait Kelvora 30 || { echo "no window"; cat "$tmp/out.log"; exit 1; }
}

# The next start must find this one gone, or it hands its command line over and ends.
quit() {
    pid=$(cat "$tmp/pid" 2>/dev/null)
    export XWINDOW_PID=$pid
    for _ in $(seq 30); do
        "$xwindow" close Kelvora 1 >/dev/null 2>&1
        for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
    done
    wait "$pid" 2>/dev/null; pid=""
}

screenshot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/$1.png"
    fi
}

tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export HOME="$tmp/home" KELVORA_DOCUMENTS_DIR="$tmp/docs" KELVORA_APPDATA_DIR="$tmp/appdata" KELVORA_SHARED_DIR="$tmp/shared"
mkdir -p "$HOME"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"
seed_milestone_learner
learner="$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn"

failed=0
read -r peak loud < <(record 6 launch)
screenshot app-milestone-popup
echo "first start: peak $peak, loud for ${loud}s"
if [ "$peak" -lt 1000 ]; then echo "the fanfare was not heard"; failed=1; fi
if ! grep -q '<lastMilestoneNotified level="2"' "$learner"; then echo "level 2 was not recorded"; grep -n "lastMilestone" "$learner"; failed=1; fi
quit

read -r peak loud < <(record 5 launch)
echo "second start: peak $peak, loud for ${loud}s"
if [ "$peak" -ge 1000 ]; then echo "the milestone was celebrated again"; failed=1; fi
quit

if [ "$failed" -ne 0 ]; then cat "$tmp/out.log"; exit 1; fi
exit 0
