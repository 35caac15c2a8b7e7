#!/usr/bin/env bash
# Opens the real window's menus with the mouse and quits through "File" > "Quit":
# the bar works only in the active window, so the first click also focuses it.
#   app_menu.sh <Kelvora binary> <xwindow helper>
# Points are in the window with the bundled fonts: "File" at 25 and "Help " at 331 on the
# bar, "Quit" the last row of "File", 700, 45 the header's empty middle.
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: skipped"
    exit 77
fi

. "$(dirname "$0")/start_app.sh"
start_app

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
for _ in 1 2 3; do
    "$xwindow" click Kelvora 25 11
    "$xwindow" wait menu 5 >/dev/null 2>&1 && break
done
if ! "$xwindow" wait menu 0; then echo "the File menu did not open"; cat "$tmp/out.log"; exit 1; fi
screenshot app-file-menu

"$xwindow" click Kelvora 34 119

for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    echo "\"Quit\" in the File menu did not end the app"; cat "$tmp/out.log"; exit 1
fi

wait "$pid"; status=$?; pid=""
cat "$tmp/out.log"
if [ "$status" -ne 0 ]; then echo "exit status $status"; exit 1; fi
exit 0
