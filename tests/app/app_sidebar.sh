#!/usr/bin/env bash
# The table of contents and the pack selector in the real window, driven with the mouse
# by a learner of the demo course: the narrow sidebar widens on a press; the locked
# "Quiz 1" ignores a press; its row menu unlocks it, a press then opens the quiz and the
# learner's file names it; "Remakes" in the pack box shows the remakes in one group with
# "Sort by:"; "Decade" stores sort order 5 and regroups them.
#   app_sidebar.sh <Kelvora binary> <xwindow helper>
# Points follow the layout's scale s: the window's content below the 24-pixel bar is
# 641 units high (the window the app opens on a 1440 x 900 display is height-bound).
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
require_audio_sink   # any screen but home needs an output device
start_app

log="$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt"
. "$(dirname "$0")/lesson_steps.sh"
settings="$KELVORA_APPDATA_DIR/Application Support/Kelvora/UsersMaster2.xml"

# A loaded machine is slow: twenty seconds for a screen to answer.
wait_until() { wait_for 20 "$@"; }

# Clicks the open pop-up menu a third of the way across, at a height given as an awk
# expression of its height h and the scale s, leaving the focus where it is (a menu
# closes when the focus moves).
click_menu() {
    local mw mh
    read -r mw mh _ < <("$xwindow" geometry menu) || return 1
    "$xwindow" click-in menu "$((mw / 3))" "$(awk -v h="$mh" -v s="$s" "BEGIN { printf \"%d\", $1 }")"
}

# Opens a menu with a click at x, y in the window, takes screenshot $3, chooses the item
# at height $4 (as click_menu) and waits for the rest, a command, to succeed. A click on
# a busy machine can go unseen, as it would for a learner, who then tries again.
choose() {
    local x=$1 y=$2 name=$3 item=$4; shift 4
    for _ in 1 2 3; do
        # A menu left open closes with a click on the header's empty middle.
        "$xwindow" wait menu 0 >/dev/null 2>&1 && "$xwindow" click Kelvora 700 45 && sleep 0.5
        "$xwindow" click Kelvora "$x" "$y"
        "$xwindow" wait menu 3 >/dev/null 2>&1 || continue
        sleep 0.3
        shot "$name"
        click_menu "$item" && wait_for 10 "$@" && return 0
    done
    return 1
}

# The "Yes" of a confirmation: 500 units wide, its first button 212 units down (222 hits
# it with a title of one line or two).
click_yes() {
    local aw ax ay kx ky
    read -r aw _ ax ay < <("$xwindow" geometry untitled:Kelvora) || fail "no confirmation"
    read -r _ _ kx ky < <("$xwindow" geometry Kelvora)
    "$xwindow" click Kelvora "$((ax - kx + aw / 2))" "$((ay - ky + aw * 222 / 500))"
}

left_the_orlimar() { in_file "$learner" 'currentSection="Remakes"' || "$xwindow" wait untitled:Kelvora 0 >/dev/null 2>&1; }

# Home is up once its screen is shown; the demo learner's sidebar starts closed.
wait_until shown_times 1 1 || fail "the home screen did not show"
sleep 1
shot sidebar-0-narrow
measure 719

# 1. A press on a level row of the narrow sidebar only widens it; the current level, the
#    first, opens (its rows are pressed below).
"$xwindow" click Kelvora "$(px '6 * s + 20 * s')" "$(px '24 + 83 * s + 14 * s')"
wait_until in_file "$learner" 'sidebarIsVisible="true"' || fail "the narrow sidebar did not widen on a press"
sleep 1
measure 1000
shot sidebar-1-wide
echo "window $W x $H, scale $s"

# Rows of the open first level: its own row, then one 28 units high per lesson.
sx=$(px '12 * s') top=$(px '24 + 82 * s + 1 * s') row=$(px '28 * s')
rowWidth=$(px '(int (328 * s) - int (6 * s)) * 0.945')
quizY=$((top + 2 * row + row / 2))

# 2. "Quiz 1" is locked: a press does nothing.
"$xwindow" click Kelvora "$((sx + $(px '80 * s')))" "$quizY"
sleep 1.5
[ "$(shown 3)" -eq 0 ] || fail "a locked row launched its lesson"
in_file "$learner" 'currentLesson="Quiz 1"' && fail "a locked row became the current lesson"
shot sidebar-2-locked-pressed

# 3. Its row menu unlocks it: the menu button sits 15 units in from the row's right end;
#    the menu's one item is "Unlock Lesson".
choose "$((sx + rowWidth - $(px '15 * s')))" "$((quizY - row / 2 + $(px '14 * s')))" sidebar-3-row-menu '0.5 * h' \
    matches "$learner" 'name="Quiz 1"[^>]*ul="true"' || fail "\"Unlock Lesson\" did not unlock Quiz 1"
sleep 0.5

# 4. Now a press opens the quiz, and the learner's file names it the current lesson.
"$xwindow" click Kelvora "$((sx + $(px '80 * s')))" "$quizY"
wait_until shown_times 3 1 || fail "the quiz screen did not open"
in_file "$learner" 'currentLesson="Quiz 1"' || fail "the learner's file does not name Quiz 1"
in_file "$learner" 'currentLevel="1. Your Basic Sound"' || fail "the learner's file does not name its level"
sleep 1
shot sidebar-4-quiz

# 5. "Remakes" in the pack box, below "The Orlimar" (30 units) and a separator (4): the
#    remakes come in one group "All" (the file keeps what the sidebar shows) under
#    "Sort by:". Leaving a quiz asks first while it would lose the learner's answers.
choose "$(px '12 * s + 60 * s')" "$(px '24 + 44 * s + 15 * s')" sidebar-5-pack-menu \
    '2 + int (30 * s) + int (4 * s) + int (30 * s) / 2' left_the_orlimar || fail "choosing Remakes did nothing"
if "$xwindow" wait untitled:Kelvora 0 >/dev/null 2>&1; then
    sleep 0.5
    shot sidebar-6-change-pack
    click_yes
fi
wait_until in_file "$learner" 'currentSection="Remakes"' || fail "the Remakes pack did not open"
wait_until in_file "$learner" '<level name="All"' || fail "the remakes are not in one group"
wait_until shown_times 1 2 || fail "the Remakes home did not show"
sleep 1
shot sidebar-7-remakes

# 6. "Decade", the last of five orders in the sort box right of "Sort by:"; the order
#    shown at first was not stored.
in_file "$settings" 'remakesSortOrder=' && fail "a sort order was stored before one was chosen"
choose "$(px '12 * s + 46 * s + 60 * s')" "$(px '24 + 82 * s + 10 * s')" sidebar-8-sort-menu '0.9 * h' \
    in_file "$settings" 'remakesSortOrder="5"' || fail "\"Decade\" was not stored as sort order 5"
wait_until in_file "$learner" '<level name="1980s"' || fail "the remakes were not regrouped by decade"
in_file "$learner" '<level name="All"' && fail "the single group is still there"
sleep 1
shot sidebar-9-remakes-decade

close_app || fail "$closed"
exit 0
