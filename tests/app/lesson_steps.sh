# Sourced by the app scripts that open lessons, once start_app (start_app.sh) has run: waits, the
# layout's scale and the points of the sidebar, the lesson screen and its results panel in the real window.
# Points follow the layout's scale s: the window's content below the 24-pixel bar is 641
# units high; the header is 44 units, the lesson screen's tab strip 48 more.

startup_log="$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt"
learner="$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn"
lessons="$KELVORA_SHARED_DIR/Application Support/Kelvora/Challenges/The Orlimar"

fail() { echo "$1"; tail -40 "$startup_log" 2>/dev/null; cat "$tmp/out.log"; exit 1; }

shot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/$1.png"
    fi
}

# The files are written indented, an element over several lines: read them as one line.
flat() { tr -s ' \n' ' ' < "$1" 2>/dev/null; }
in_file() { flat "$1" | grep -q -F -- "$2"; }
matches() { flat "$1" | grep -q -- "$2"; }
# The controller logs "screen <type> shown" as each screen comes up (1 home, 2 lesson, 3 quiz).
shown() { grep -c "^screen $1 shown" "$startup_log" 2>/dev/null || true; }
shown_times() { [ "$(shown "$1")" -ge "$2" ]; }

# The lesson element named $1 in the learner's file, on one line.
lesson_element() { flat "$learner" | grep -o "<lesson name=\"$1\"[^>]*>"; }

# The main window's size and its layout's scale for the design width $1 (1000 with the
# sidebar open, 719 closed).
measure() {
    read -r W H < <(xwininfo -root -tree | grep '"Kelvora"' | grep -o '[0-9]\+x[0-9]\+' | sort -t x -k1,1n | tail -1 | tr x ' ')
    s=$(awk -v w="$W" -v h="$H" -v d="$1" 'BEGIN { a = w / d; b = (h - 24) / 641; print (a < b ? a : b) }')
}

# Whether the colour shown at x, y lies within 12 of rrggbb in every channel.
colour_is() {
    local seen i d
    seen=$("$xwindow" pixel Kelvora "$1" "$2") || return 1
    for i in 0 2 4; do
        d=$((16#${seen:i:2} - 16#${3:i:2}))
        [ "$d" -le 12 ] && [ "$d" -ge -12 ] || return 1
    done
}

# Whether the colour shown at x, y is light in every channel (a white key).
light() {
    local seen i
    seen=$("$xwindow" pixel Kelvora "$1" "$2") || return 1
    for i in 0 2 4; do [ $((16#${seen:i:2})) -ge 192 ] || return 1; done
}

# The synth panel's keyboard fills the bottom of the 672-unit synth area, centred in the
# challenge tab: a white key's lower end lies 565 units down, below the black keys.
keyboard_shown() {
    local x
    for x in 0 6 12; do light "$(content_x "$(content_w) / 2 + $x * s")" "$(px '24 + 565 * s')" && return 0; done
    return 1
}

# The header's three patch stars, centred 100 units in from the right and 35 apart.
header_star() { echo "$(px "W - 100 * s + $1 * 35 * s") $(px '24 + 22 * s')"; }
header_lit() {
    local lit=0 i
    for i in 0 1 2; do colour_is $(header_star $i) 5cc5ec && lit=$((lit + 1)); done
    echo $lit
}
# The colours the header's stars show, for a failure's message.
header_colours() {
    local i
    for i in 0 1 2; do "$xwindow" pixel Kelvora $(header_star $i); done | tr '\n' ' '
}
# After a submit the header draws its stars, lit or grey.
header_stars_drawn() { colour_is $(header_star 2) 5cc5ec || colour_is $(header_star 2) 65696c; }

# The screens fill the content right of the sidebar: 328 units open, 47 narrow.
sidebar_units=328
content_x() { px "$sidebar_units * s + ($1)"; }
content_y() { px "24 + 44 * s + ($1)"; }
content_w() { px "W - $sidebar_units * s"; }

# The results panel covers the lesson screen in black at 0.9: the screen's grey turns dark.
panel_shown() { colour_is "$(content_x "$(content_w) - 4 * s")" "$(content_y '30 * s')" 060707; }
# Its stars, 65 units apart about the middle, 235 units down, are filled when earned.
panel_lit() {
    local lit=0 i
    for i in 0 1 2; do
        colour_is "$(content_x "$(content_w) / 2 - 65 * s + $i * 65 * s")" "$(content_y '235 * s')" 40b9e5 && lit=$((lit + 1))
    done
    echo $lit
}

# Opens the sidebar (the demo learner's starts narrow) and launches the lesson whose row
# lies $1 units below the middle of the first level's row: a row is 28 units high, and a
# level's row 40 with the space below it.
open_lesson_row() {
    local lessonsShown
    lessonsShown=$(shown 2)
    wait_for 20 shown_times 1 1 || fail "the home screen did not show"
    measure 719
    "$xwindow" click Kelvora "$(px '6 * s + 20 * s')" "$(px '24 + 83 * s + 14 * s')"
    wait_for 20 in_file "$learner" 'sidebarIsVisible="true"' || fail "the narrow sidebar did not widen on a press"
    sleep 1
    measure 1000
    sidebar_units=328
    "$xwindow" click Kelvora "$(px '12 * s + 80 * s')" "$(px "24 + 97 * s + $1 * s")"
    wait_for 60 shown_times 2 $((lessonsShown + 1)) || fail "the lesson did not open from its row"
}

# The "Challenge" tab, 130 units in from the lesson screen's right edge.
challenge_tab() { "$xwindow" click Kelvora "$(px 'W - 70 * s')" "$(px '24 + 44 * s + 24 * s')"; }

# Presses the right-arrow key (the main button) until the rest, a command, succeeds:
# a press while a step's cover turns is ignored, as it is for a learner, who presses again.
# The next press waits for the cover (which dims the keyboard) to go: on a slow build the
# app may take a press only after its step, and a second would start the step after it.
press_until() {
    local attempts=$1; shift
    step_over() { keyboard_shown || "$@"; }
    for _ in $(seq "$attempts"); do
        "$xwindow" key Kelvora Right 0.1
        wait_for 6 "$@" && return 0
        wait_for 60 step_over "$@"
        "$@" && return 0
    done
    return 1
}
