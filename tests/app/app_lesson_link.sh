#!/usr/bin/env bash
# Lesson links reach the running app: the desktop entry names the built binary and
# validates, the scheme is registered under temporary XDG folders, and both a second
# start with a link and xdg-open of one hand the link over to the learner's running app,
# which opens the linked lesson's screen; the first instance keeps running.
#   app_lesson_link.sh <Kelvora binary> <xwindow helper> <desktop entry>
set -u

app=$1 xwindow=$2 entry=$3

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi
for tool in xdg-open xdg-mime desktop-file-validate; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

. "$(dirname "$0")/start_app.sh"
start_app
linklog="$KELVORA_DOCUMENTS_DIR/Kelvora/Log.txt"
fail() { echo "$1"; cat "$linklog" "$tmp/out.log" 2>/dev/null; exit 1; }

# The entry as scripts/run.sh installs it, under this test's own XDG folders.
export XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config"
applications="$XDG_DATA_HOME/applications"
mkdir -p "$applications" "$XDG_CONFIG_HOME"
exec_path=$app
case "$app" in *[[:space:]\"\'\\\<\>\~\|\&\;\$\*\?\#\(\)\`]*) exec_path="\"$app\"" ;; esac
sed "s|^Exec=Kelvora |Exec=$exec_path |" "$entry" > "$applications/kelvora.desktop"
desktop-file-validate "$applications/kelvora.desktop" || fail "the installed desktop entry does not validate"
xdg-mime default kelvora.desktop x-scheme-handler/kelvora || fail "xdg-mime could not register the scheme"
[ "$(xdg-mime query default x-scheme-handler/kelvora)" = "kelvora.desktop" ] || fail "the scheme is not registered"

screenshot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/$1.png"
    fi
}

processed() { grep -c "Deeplink Processing lesson" "$linklog" 2>/dev/null || true; }
wait_for_pending() {
    for _ in $(seq 100); do [ "$(processed)" -ge "$1" ] && return 0; sleep 0.1; done
    return 1
}
opened() { grep -c "openLinkedLesson 1. Your Basic Sound / Quiz 1 as screen 3" "$tmp/out.log" 2>/dev/null || true; }

link='kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201'

timeout 20 "$app" "$link" >"$tmp/second.log" 2>&1 || fail "the second start failed"
wait_for_pending 1 || fail "the second start's link did not reach the first instance"
for _ in $(seq 100); do [ "$(opened)" -ge 1 ] && break; sleep 0.1; done
[ "$(opened)" -ge 1 ] || fail "the linked lesson did not open"
sleep 1
screenshot app-lesson-link

# xdg-open runs the desktop entry, whose start hands the link over in turn.
DE="" timeout 20 xdg-open "$link" >"$tmp/xdg.log" 2>&1 || { cat "$tmp/xdg.log"; fail "xdg-open failed"; }
wait_for_pending 2 || { cat "$tmp/xdg.log"; fail "xdg-open's link did not reach the first instance"; }

kill -0 "$pid" 2>/dev/null || fail "the first instance went away"
# The second link asks before leaving the opened lesson; a quit from the desktop still ends the app.
sleep 0.5
screenshot app-lesson-link-second
close_app term || fail "$closed"
exit 0
