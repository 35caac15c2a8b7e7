#!/usr/bin/env bash
# Help > Help Videos > Overview in the real window, on the default audio device (the
# PulseAudio null sink the test command sets up), recorded from the sink's monitor: the
# clip's 640 Hz tone is heard once, whole and unbroken, so its silent pre-roll leaked
# nothing; Exit gives the menus back, so the same command plays it again.
#   app_help_video.sh <Kelvora binary> <xwindow helper>
# Points are in the window with the bundled fonts: "Help " at 331 on the bar, its
# "Help Videos" row at 360, 41 and that submenu's "Overview" at 526, 41; Exit in the
# video's control band at 1227, 766 in the window the app opens on a 1440 x 900 display.
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
require_audio_sink
start_app

rate=44100

screenshot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/$1.png"
    fi
}

play_overview() {
    "$xwindow" click Kelvora 331 11
    "$xwindow" wait menu 5 || { echo "the Help menu did not open"; return 1; }
    sleep 0.5
    "$xwindow" click Kelvora 360 41
    sleep 1
    "$xwindow" click Kelvora 526 41
}

# One take: half a second of quiet, the command, then `seconds` more. Prints the peak in
# that first half second, when the tone starts and how long it is heard in all (seconds,
# in 10 ms blocks: a loaded machine may drop some) and its frequency from zero crossings.
take() {
    local seconds=$1 name=$2
    parec --device=out.monitor --format=s16le --rate=$rate --channels=1 --latency-msec=20 > "$tmp/captured.raw" &
    recorder=$!
    for _ in $(seq 100); do
        [ "$(stat -c %s "$tmp/captured.raw")" -ge $((rate * 2 / 2)) ] && break
        sleep 0.05
    done
    play_overview >&2 || true
    sleep 2
    screenshot "app-help-video-$name"
    sleep "$((seconds - 2))"
    kill "$recorder"; wait "$recorder" 2>/dev/null; recorder=""
    od -An -v -td2 -w2 "$tmp/captured.raw" | awk -v rate=$rate '
        { v = $1 < 0 ? -$1 : $1; s[NR] = $1; if (NR <= rate / 2 && v > before) before = v
          block = int((NR - 1) / (rate / 100)); if (v > peak[block]) peak[block] = v; blocks = block + 1 }
        END {
            first = -1; loud = 0; crossings = 0
            for (b = 0; b < blocks; ++b)
            {
                if (peak[b] < 1000) continue
                if (first < 0) first = b
                ++loud
                for (i = b * rate / 100 + 2; i <= (b + 1) * rate / 100 && i <= NR; ++i)
                    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings
            }
            printf "%d %.2f %.2f %d\n", before + 0, first / 100, loud / 100, (loud > 0 ? crossings / 2 / (loud / 100) : 0)
        }'
}

# A busy machine can miss a click in the menus: a take without any tone is taken again.
failed=0
for attempt in 1 2 3; do
    read -r before start length frequency < <(take 14 first)
    echo "take $attempt: peak before the command $before, tone from ${start}s heard for ${length}s, $frequency Hz"
    awk -v l="$length" 'BEGIN { exit !(l > 0) }' && break
done
if [ "$before" -ge 100 ]; then echo "sound before the command"; failed=1; fi
if awk -v l="$length" 'BEGIN { exit !(l < 1.8 || l > 2.6) }'; then
    echo "the tone should be heard for the clip's 2.5 s once: more means the pre-roll was heard"; failed=1
fi
if [ "$frequency" -lt 600 ] || [ "$frequency" -gt 680 ]; then echo "not the Overview clip's 640 Hz"; failed=1; fi

# The clip has ended; the window stays until Exit.
screenshot app-help-video-ended
"$xwindow" click Kelvora 1227 766
sleep 1
screenshot app-help-video-closed

for attempt in 1 2 3; do
    read -r before start length frequency < <(take 12 again)
    echo "again, take $attempt: tone for ${length}s, $frequency Hz"
    awk -v l="$length" 'BEGIN { exit !(l > 0) }' && break
done
if awk -v l="$length" 'BEGIN { exit !(l < 1.8) }'; then echo "after Exit the Overview command did not play again"; failed=1; fi

"$xwindow" close Kelvora 5 >/dev/null 2>&1
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done

if [ "$failed" -ne 0 ]; then cat "$tmp/out.log" "$KELVORA_DOCUMENTS_DIR/Kelvora/VLCLog.txt"; exit 1; fi
exit 0
