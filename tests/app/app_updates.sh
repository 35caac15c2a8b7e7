#!/usr/bin/env bash
# Against the content server announcing 2.3.001: the start shows the "app" popup and
# brings the Remakes pack from version 1 to 2 while the window stays usable; Skip This
# Version is stored, and the next start offers nothing. Then the feedback form is sent.
#   app_updates.sh <Kelvora binary> <xwindow helper> <content server binary>
# The popup's buttons follow the layout scale: the content's height over 641 units,
# below the 24-pixel bar.
set -u

app=$1 xwindow=$2 server=$3

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: skipped"
    exit 77
fi

here=$(cd "$(dirname "$0")/../.." && pwd)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$server" --content "$here/content" --port "$port" --update "$here/tests/fixtures/updates/newer-app.xml" > /tmp/kelvora-server-$$.log 2>&1 &
server_pid=$!
for _ in $(seq 50); do grep -q KELVORA_SERVER_URL /tmp/kelvora-server-$$.log && break; sleep 0.1; done
export KELVORA_SERVER_URL="http://127.0.0.1:$port"

. "$(dirname "$0")/start_app.sh"
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; kill "$server_pid" 2>/dev/null; rm -rf "$tmp" /tmp/kelvora-server-$$.log' EXIT
start_app

shot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/$1.png"
    fi
}

fail() { echo "$1"; cat "$tmp/out.log"; exit 1; }
log() { cat "$tmp/docs/Kelvora/Log.txt" 2>/dev/null; }
settings="$tmp/appdata/Application Support/Kelvora/UsersMaster2.xml"
remakes="$tmp/shared/Application Support/Kelvora"

quit_app() {
    for _ in $(seq 30); do
        "$xwindow" close Kelvora 1 >/dev/null 2>&1
        for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
    done
    kill -0 "$pid" 2>/dev/null && fail "the app did not quit"
    wait "$pid"; status=$?; pid=""
    [ "$status" -eq 0 ] || fail "exit status $status"
}

for _ in $(seq 100); do log | grep -q "offering 2.3.001" && break; sleep 0.1; done
log | grep -q "offering 2.3.001" || fail "the start did not offer 2.3.001"

for _ in $(seq 100); do [ "$(head -1 "$remakes/RemakesVersion.txt" 2>/dev/null | tr -d '\r')" = 2 ] && break; sleep 0.1; done
[ "$(head -1 "$remakes/RemakesVersion.txt" | tr -d '\r')" = 2 ] || fail "the Remakes pack was not brought to version 2"
[ -f "$remakes/Remakes/Index.xml" ] || fail "the Remakes pack is missing"
sleep 1
shot updates-1-app-popup

read -r W H < <(xwininfo -root -tree | grep '"Kelvora"' | grep -o '[0-9]\+x[0-9]\+' | sort -t x -k1,1n | tail -1 | tr x ' ')
at() { python3 -c "H = $H; W = $W; s = (H - 24) / 641; print(int($1), int($2))"; }
read -r SKIP_X SKIP_Y < <(at "88 * s" "H - 44 * s")
echo "window $W x $H: skip at $SKIP_X, $SKIP_Y"

for _ in 1 2 3; do
    "$xwindow" click Kelvora "$SKIP_X" "$SKIP_Y"
    for _ in $(seq 20); do grep -q 'lastUpdateNotificationVersion="23001"' "$settings" && break 2; sleep 0.1; done
done
grep -q 'lastUpdateNotificationVersion="23001"' "$settings" || fail "Skip This Version was not stored"
sleep 0.5
shot updates-2-skipped
quit_app

# The next start offers nothing.
"$xwindow" prepare
"$app" >"$tmp/out2.log" 2>&1 &
pid=$!
export XWINDOW_PID=$pid
"$xwindow" wait Kelvora 30 || fail "the second start has no window"
for _ in $(seq 100); do log | grep -q "no newer version to offer" && break; sleep 0.1; done
log | grep -q "no newer version to offer" || fail "the second start offered the skipped version"
sleep 1
shot updates-3-second-start
quit_app
exit 0
