#!/usr/bin/env bash
# A two-patch lesson run in the real window where the first hidden patch differs from the
# starting patch in oscillator 1's wave alone (a pulse where the start has a saw). After
# Start the sink plays the hidden patch; after X the learner's own, whose harmonics differ
# (a saw's even harmonics against a square's none). The learner picks the pulse from the
# wave box's menu and submits: three header stars, the progress and "userPre.xml" written.
# The second patch is the starting patch; after it and the finish the lesson holds its
# score and no progress.
#   app_lesson_heard.sh <Kelvora binary> <xwindow helper>
set -u

app=$1 xwindow=$2 rate=44100

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
require_audio_sink

before_launch() {
    local content
    content="$(dirname "$app")/content/shared/Challenges"
    folder="$KELVORA_SHARED_DIR/Application Support/Kelvora/Challenges/The Orlimar/01 Your Basic Sound/01 Saw and Pulse Waveforms"
    mkdir -p "$folder/Presets"
    sed 's/osc1Wave="1"/osc1Wave="2"/' "$content/Reset" > "$folder/Presets/Pulse Patch"
    cmp -s "$content/Reset" "$folder/Presets/Pulse Patch" && { echo "the reset file has no saw on oscillator 1"; exit 1; }
    cp "$content/Reset" "$folder/Presets/Reset Patch"
    cat > "$folder/Index.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<challenge>
  <controls osc1Label="1" osc1Wave="1" osc1PW="1"/>
  <presets p0="Pulse Patch" p1="Reset Patch"/>
  <midiseqs p0="Hollow Square" p1="Hollow Square"/>
</challenge>
XML
    # The demo sequence lasts a few seconds: looped, both patches are heard in full notes.
    sed -i '0,/<props /s/<props /<props isLoopEnabled="true" /' "$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn"
}

start_app
. "$(dirname "$0")/lesson_steps.sh"

userPatch="$KELVORA_APPDATA_DIR/Application Support/Kelvora/userPre.xml"

# The sink's monitor for $1 seconds into $2; loud when its peak passes 1000 of 32767.
record() { timeout "$1" parec --device=out.monitor --format=s16le --rate=$rate --channels=1 --latency-msec=20 > "$2"; true; }
peak() { od -An -v -td2 -w2 "$1" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > p) p = v } END { print p + 0 }'; }
loud() { record 0.6 "$tmp/probe.raw"; [ "$(peak "$tmp/probe.raw")" -ge 1000 ]; }

# 1. The lesson from its first row, then its Challenge tab.
open_lesson_row 28
challenge_tab
wait_for 10 keyboard_shown || { challenge_tab; wait_for 10 keyboard_shown; } || fail "the challenge tab shows no synth panel"
rm -f "$userPatch"

# 2. Start: the hidden patch plays on its own. A press while the cover turns is ignored.
heard=0
for _ in 1 2 3; do
    "$xwindow" key Kelvora Right 0.1
    wait_for 8 loud && { heard=1; break; }
done
[ "$heard" -eq 1 ] || fail "nothing was heard after Start"
record 3 "$tmp/hidden.raw"
read -r hidden hiddenFrames < <(python3 "$(dirname "$0")/harmonics.py" "$tmp/hidden.raw" $rate)
shot "lesson-heard-1-hidden"

# 3. X: the learner's patch, a saw, sounds; its even harmonics stand out.
"$xwindow" key Kelvora x 0.1
sleep 0.5
record 3 "$tmp/mine.raw"
read -r mine mineFrames < <(python3 "$(dirname "$0")/harmonics.py" "$tmp/mine.raw" $rate)
echo "even-to-odd harmonics: hidden $hidden over $hiddenFrames frames, mine $mine over $mineFrames frames"
[ "$hiddenFrames" -ge 10 ] && [ "$mineFrames" -ge 10 ] || fail "too few loud frames: $hiddenFrames hidden, $mineFrames mine"
awk -v h="$hidden" 'BEGIN { exit !(h >= 0 && h < 0.08) }' || fail "the hidden patch is no square: even-to-odd $hidden"
awk -v m="$mine" 'BEGIN { exit !(m > 0.15) }' || fail "the learner's patch is no saw: even-to-odd $mine"
shot "lesson-heard-2-mine"

# 4. The pulse from oscillator 1's wave box (panel units 77, 15, 57 by 19), the second item
#    of its menu; the panel sits 1 unit below the tab strip, centred, 672 units wide.
panel_x() { content_x "$(content_w) / 2 - 336 * s + ($1)"; }
boxX=$(panel_x '105 * s') boxY=$(px '24 + 93 * s + 24 * s')
picked=0
for _ in 1 2 3; do
    "$xwindow" wait menu 0 >/dev/null 2>&1 && "$xwindow" key Kelvora Escape 0.1 && sleep 0.3
    "$xwindow" click Kelvora "$boxX" "$boxY"
    "$xwindow" wait menu 3 >/dev/null 2>&1 || continue
    sleep 0.3
    shot "lesson-heard-3-wave-menu"
    read -r mw mh _ < <("$xwindow" geometry menu) || continue
    item=$(awk -v h="$mh" -v s="$s" 'BEGIN { i = 19 * s; n = int(h / i); printf "%d", (h - n * i) / 2 + 1.5 * i }')
    "$xwindow" click-in menu "$((mw / 3))" "$item"
    sleep 0.5
    "$xwindow" wait menu 0 >/dev/null 2>&1 && continue
    picked=1; break
done
[ "$picked" -eq 1 ] || fail "the wave box's menu did not take a choice"
record 3 "$tmp/matched.raw"
read -r matched _ < <(python3 "$(dirname "$0")/harmonics.py" "$tmp/matched.raw" $rate)
awk -v m="$matched" 'BEGIN { exit !(m >= 0 && m < 0.08) }' || fail "after the choice the learner's patch is no square: even-to-odd $matched"

# 5. Submit: three lit header stars; the progress and the learner's patch are written.
press_until 4 header_stars_drawn || fail "no result after Submit"
sleep 0.5
shot "lesson-heard-4-submitted"
lit=$(header_lit)
[ "$lit" -eq 3 ] || fail "the header lights $lit stars for a matched patch"
matches "$learner" '<progress presetCount="1" isRetrying="0">' || fail "no progress after the first patch: $(flat "$learner" | grep -o '<progress.*</progress>')"
matches "$learner" '<scores p0="3.0" p1="0.0"/>' || fail "the progress does not hold the first patch's stars: $(flat "$learner" | grep -o '<progress.*</progress>')"
[ -f "$userPatch" ] || fail "no userPre.xml after the submit"
# Every control the file holds (hidden ones at their reset values) equals the hidden patch.
wrong=$(python3 - "$userPatch" "$folder/Presets/Pulse Patch" <<'PY'
import sys, xml.etree.ElementTree as ET
saved, patch = (ET.parse(p).getroot().attrib for p in sys.argv[1:3])
names = [n for n in saved if n != "version"]
wrong = [n for n in names if n not in patch or abs(float(saved[n]) - float(patch[n])) > 1e-4]
print(" ".join(wrong) or ("too few" if len(names) < 60 else ""), "(%d controls)" % len(names))
PY
) || fail "userPre.xml does not parse: $(flat "$userPatch")"
[ "${wrong% (*}" = "" ] || fail "userPre.xml differs from the hidden patch in: $wrong"

# 6. "Next", the second patch (the starting patch) won untouched, then Finish.
stars_gone() { ! header_stars_drawn; }
press_until 4 stars_gone || fail "\"Next\" did not clear the patch's result"
press_until 6 header_stars_drawn || fail "no result for the second patch"
[ "$(header_lit)" -eq 3 ] || fail "the second patch did not win three stars"
press_until 4 panel_shown || fail "the results panel did not show"
sleep 1
shot "lesson-heard-5-results"

matches "$learner" '<lesson name="Saw and Pulse Waveforms"[^>]*score="3"' || fail "the lesson's score is not 3: $(lesson_element "Saw and Pulse Waveforms")"
in_file "$learner" '<progress' && fail "the progress outlived the finish"

close_app || fail "$closed"
exit 0
