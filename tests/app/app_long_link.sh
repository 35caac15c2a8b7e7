#!/usr/bin/env bash
# A second start with a lesson link whose level is 60,000 characters: the running app drops
# it at once (it used to lay the "Lesson Not Found" text out for over ten minutes), still
# opens the next good link, and quits cleanly when the desktop asks.
#   app_long_link.sh <Kelvora binary> <xwindow helper>
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

. "$(dirname "$0")/start_app.sh"
start_app
linklog="$KELVORA_DOCUMENTS_DIR/Kelvora/Log.txt"
fail() { echo "$1"; tail -c 2000 "$linklog" 2>/dev/null; tail -c 4000 "$tmp/out.log"; exit 1; }
count() { grep -c "$1" "$linklog" 2>/dev/null || true; }

level=$(head -c 60000 /dev/zero | tr '\0' 'L')
timeout 20 "$app" "kelvora://lesson?lessonPack=The%20Orlimar&lesson=Nope&level=$level" >"$tmp/second.log" 2>&1 \
    || fail "the second start failed"
for _ in $(seq 50); do [ "$(count 'Deeplink Dropped')" -ge 1 ] && break; sleep 0.1; done
[ "$(count 'Deeplink Dropped')" -ge 1 ] || fail "the long link was not dropped within 5 s"
[ "$(count 'Deeplink Processing')" -eq 0 ] || fail "the long link was processed"

# The app answers on: the next link is taken and opens its lesson.
timeout 20 "$app" 'kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201' \
    >"$tmp/third.log" 2>&1 || fail "the third start failed"
for _ in $(seq 100); do [ "$(count 'Deeplink Processing lesson')" -ge 1 ] && break; sleep 0.1; done
[ "$(count 'Deeplink Processing lesson')" -ge 1 ] || fail "the good link after it was not taken"

close_app term || fail "$closed"
exit 0
