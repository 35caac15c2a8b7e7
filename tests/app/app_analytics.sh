#!/usr/bin/env bash
# Usage information in the real window, sent to a loopback recorder that the service
# settings name. A first run answered "Yes" stores the consent and sends "startup" with
# the 40-digit device fingerprint; "shutdown" at the quit is sent or kept in the pending
# file. A first run answered "No" sends nothing and keeps nothing. The key shows nowhere.
#   app_analytics.sh <Kelvora binary> <xwindow helper>
set -u

app=$1 xwindow=$2
dialog=untitled:Kelvora
key="0123456789abcdef0123456789abcdef/e2e"

if [ -z "${DISPLAY:-}" ]; then echo "no DISPLAY: skipped"; exit 77; fi

here=$(cd "$(dirname "$0")" && pwd)
. "$here/start_app.sh"

work=$(mktemp -d)
posts="$work/posts.log"
"$here/record_posts.py" "$posts" > "$work/port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
cat > "$work/services.xml" <<XML
<services>
  <setting name="analyticsEndpoint" value="http://127.0.0.1:$(cat "$work/port")"/>
  <setting name="analyticsKey" value="$key"/>
</services>
XML
export KELVORA_SERVICES_FILE="$work/services.xml"

start_app fresh
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; kill "$server_pid" 2>/dev/null; rm -rf "$tmp" "$work"' EXIT
log="$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt"
settings="$KELVORA_SHARED_DIR/Application Support/Kelvora/UsersMaster2.xml"
pending="$KELVORA_APPDATA_DIR/Kelvora/analytics_events.xml"

fail() { echo "$1"; echo "--- records:"; records; cat "$log" "$tmp/out.log" 2>/dev/null; exit 1; }
records() { [ -f "$posts" ] && "$here/record_posts.py" --decode "$posts"; }
wait_for_log() { for _ in $(seq 150); do grep -q -F -- "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
wait_for_record() { for _ in $(seq "${2:-100}"); do records | grep -q "\"Name\":\"$1\"" && return 0; sleep 0.1; done; return 1; }

# A point in design units of a dialog 400 (user window) or 500 (alert) units wide,
# then a fixed number of pixels down.
click_dialog() {
    local design=$1 x=$2 y=$3 down=${4:-0} width
    read -r width _ < <("$xwindow" geometry "$dialog") || fail "no dialog to click"
    "$xwindow" click "$dialog" "$(awk -v w="$width" -v d="$design" -v v="$x" 'BEGIN { printf "%d", v * w / d }')" \
                               "$(awk -v w="$width" -v d="$design" -v v="$y" -v t="$down" 'BEGIN { printf "%d", t + v * w / d }')"
}

relaunch() {
    "$app" >>"$tmp/out.log" 2>&1 &
    pid=$!
    export XWINDOW_PID=$pid
}

quit_cleanly() {
    for _ in $(seq 30); do
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
    done
    kill -0 "$pid" 2>/dev/null && fail "$1: the app did not quit"
    wait "$pid"; local status=$?; pid=""
    [ "$status" -eq 0 ] || fail "$1: exit status $status"
    ! thread_killed || fail "$1: a thread was killed by force"
}

# Language (Enter on English), a name, then the consent alert's button at y (Yes 212, No 248).
first_run() {
    "$xwindow" wait "$dialog" 30 >/dev/null || fail "no language page"
    sleep 0.5
    click_dialog 400 102 237 15
    wait_for_log "triggerNewUser" || fail "the name page did not follow the language"
    sleep 0.5
    "$xwindow" wait "$dialog" 10 >/dev/null || fail "no name page"
    "$xwindow" type "$dialog" "$1" || fail "could not type the name"
    "$xwindow" key "$dialog" Return 0.05
    wait_for_log "TopComponent::setupUser" || fail "Return did not accept the name"
    sleep 0.5
    "$xwindow" wait "$dialog" 10 >/dev/null || fail "no consent question"
    click_dialog 500 250 "$2"
    "$xwindow" wait Kelvora 30 >/dev/null || fail "the first run never reached the main window"
    wait_for_log "newUserReady" || fail "the set-up did not finish"
}

#==============================================================================
# 1. "Yes": the consent is stored and "startup" arrives with the fingerprint.
first_run Ada 212
grep -q 'analyticsOK="true"' "$settings" || fail "Yes was not stored"
wait_for_record startup || fail "no startup record reached the service"
startup=$(records | grep '"Name":"startup"' | head -1)
echo "$startup" | grep -q '"UserId":"demo|Ada"' || fail "startup carries another user id"
echo "$startup" | grep -Eq '"machIDHash":"[0-9a-f]{40}"' || fail "startup has no 40-digit fingerprint"
echo "$startup" | grep -q '"platform":"LINUX"' || fail "startup has another platform"
echo "startup: $startup"
grep -q "^/api/uploadUserFile v%3D1%26tid%3D${key//\//%2F}%26aip%3D1%0A%26entry%3D" "$posts" \
    || fail "the upload's path or first line differs"

quit_cleanly "yes"
if records | grep -q '"Name":"shutdown"'; then
    echo "shutdown: sent at the quit"
elif grep -q 'name="shutdown"' "$pending" 2>/dev/null; then
    echo "shutdown: kept in the pending file"
else
    fail "shutdown was neither sent nor kept"
fi
for file in "$tmp/out.log" "$log" "$KELVORA_DOCUMENTS_DIR/Kelvora/Log.txt"; do
    grep -q -F "$key" "$file" 2>/dev/null && fail "the key shows in $file"
done

#==============================================================================
# 2. "No": stored, and nothing is sent or kept.
rm -rf "$tmp/docs" "$tmp/appdata" "$tmp/shared" "$tmp/home"/.local "$tmp/home"/.config "$posts"
mkdir -p "$tmp/docs"
relaunch
first_run Bo 248
grep -q 'analyticsOK="false"' "$settings" || fail "No was not stored"
quit_cleanly "no"
[ -s "$posts" ] && fail "a run that said No sent usage information"
[ -e "$pending" ] && fail "a run that said No kept usage information"
exit 0
