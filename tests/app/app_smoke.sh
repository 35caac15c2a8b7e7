#!/usr/bin/env bash
# Starts the real app with every folder in a temporary directory, waits for its
# window, ends it the given way (close or term) and checks a clean exit.
#   app_smoke.sh <Kelvora binary> <xwindow helper> close|term
set -u

app=$1 xwindow=$2 how=$3

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: skipped"
    exit 77
fi

. "$(dirname "$0")/start_app.sh"
start_app

# A request that lands while the app is still finishing its start can go unseen,
# as a click would: ask again each second, as a user would click again.
for _ in $(seq 30); do
    case "$how" in
        close) "$xwindow" close Kelvora 1 >/dev/null 2>&1 ;;
        term)  kill -TERM "$pid" 2>/dev/null ;;
    esac
    for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
done
if kill -0 "$pid" 2>/dev/null; then
    echo "app did not quit"; cat "$tmp/out.log"; exit 1
fi

wait "$pid"; status=$?; pid=""
cat "$tmp/out.log"

if [ "$status" -ne 0 ]; then echo "exit status $status"; exit 1; fi
if [ ! -f "$tmp/shared/Application Support/Kelvora/Audio/Woodblock.wav" ] && [ -d "$(dirname "$app")/content/shared/Audio" ]; then
    echo "demo content was not installed"; exit 1
fi
exit 0
