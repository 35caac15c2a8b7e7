#!/usr/bin/env bash
# Opens the real window's menus with the mouse, leaves "File" > "New User" with Escape
# typed in its name field, and quits through "File" > "Quit": the bar works only in the
# active window, so the first click also focuses it.
#   app_menu.sh <Kelvora binary> <xwindow helper>
# Points are in the window with the bundled fonts: "File" at 25 and "Help " at 331 on the
# bar, "New User" the first row of "File" and "Quit" the last, 700, 45 the header's empty middle.
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: skipped"
    exit 77
fi

. "$(dirname "$0")/start_app.sh"
start_app

fail() { echo "$1"; cat "$tmp/out.log"; exit 1; }

screenshot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/$1.png"
    fi
}

# The menus come on with the first screen, shortly after the window.
sleep 1

"$xwindow" click Kelvora 331 11
if ! "$xwindow" wait menu 5; then echo "the Help menu did not open"; cat "$tmp/out.log"; exit 1; fi
sleep 0.3
screenshot app-help-menu

# A click outside an open menu only closes it.
"$xwindow" click Kelvora 700 45
for _ in $(seq 50); do "$xwindow" wait menu 0 >/dev/null 2>&1 || break; sleep 0.1; done
if "$xwindow" wait menu 0 >/dev/null 2>&1; then echo "a click outside left the Help menu open"; cat "$tmp/out.log"; exit 1; fi

# The bar may still be busy with the closing menu on a loaded machine: a click it misses
# is made again.
open_file_menu() {
    for _ in 1 2 3; do
        "$xwindow" click Kelvora 25 11
        "$xwindow" wait menu 5 >/dev/null 2>&1 && break
    done
    "$xwindow" wait menu 0 >/dev/null 2>&1 || fail "the File menu did not open"
}

# The name page is the app's one window without a title; the field has the keyboard.
user_page_gone() { ! "$xwindow" wait untitled:Kelvora 0 >/dev/null 2>&1; }

open_file_menu
screenshot app-file-menu
"$xwindow" click Kelvora 34 42
"$xwindow" wait untitled:Kelvora 10 >/dev/null 2>&1 || fail "\"New User\" did not open the name page"
screenshot app-new-user
"$xwindow" key untitled:Kelvora Escape 0.1
wait_for 5 user_page_gone || fail "Escape in the name field left the \"New User\" page open"
kill -0 "$pid" 2>/dev/null || fail "the app ended with the name page"

open_file_menu
"$xwindow" click Kelvora 34 119

for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    echo "\"Quit\" in the File menu did not end the app"; cat "$tmp/out.log"; exit 1
fi

wait "$pid"; status=$?; pid=""
cat "$tmp/out.log"
if [ "$status" -ne 0 ]; then echo "exit status $status"; exit 1; fi
exit 0
