#!/usr/bin/env bash
# Against the content server announcing 2.3.001 and a new pack, in the real window: the
# start shows the "app" popup and brings the Remakes pack from version 1 to 2 while the
# window stays usable; Skip This Version is stored and the "packs" popup follows, whose
# Skip lists the pack as seen. The next start offers nothing; Help > "Check for
# Updates..." offers 2.3.001 again. Help > "Send Feedback" then sends the form with the
# crash report not sent before: the server prints the post, the form says "Sent!"
# (screenshot) and the report is marked as sent.
#   app_updates.sh <Kelvora binary> <xwindow helper> <content server binary>
# Points: "Help " at 331 on the bar; in its menu (rows of 36 and separators of 4 below
# the 24-pixel bar) "Send Feedback" is the third row, "Check for Updates..." the tenth
# and last. The popups' buttons follow the layout scale (the content's height over 641
# units, below the bar); the feedback form is 400 units square, its content 15 pixels
# down. The feedback window's title is a single blank.
set -u

app=$1 xwindow=$2 server=$3

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: skipped"
    exit 77
fi

here=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/start_app.sh"

# A learner who has seen the pack list once: the tracker names the packs it offered then.
# Two installs were cut short before this start: one while it unpacked, one half way
# through its move over, whose backup of a replaced file is the only copy left.
before_launch() {
    local root="$KELVORA_SHARED_DIR/Application Support/Kelvora"
    local record="$root/localDownloadRecord.xml"
    mkdir -p "$(dirname "$record")"
    echo '<downloads><NewPackTracker><pack name="Bright Corners"/></NewPackTracker></downloads>' > "$record"
    mkdir -p "$root/.kelvora-staging-unpacking/unpacked/Remakes" "$root/.kelvora-staging-moving/replaced/Remakes"
    echo zip > "$root/.kelvora-staging-unpacking/Remakes.zip"
    echo new > "$root/.kelvora-staging-unpacking/unpacked/Remakes/Index.xml"
    echo old > "$root/.kelvora-staging-moving/replaced/Remakes/Index.xml"
}

start_content_server --update "$here/tests/fixtures/updates/newer-app.xml"
start_app

shot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/$1.png"
    fi
}

fail() { echo "$1"; cat "$tmp/out.log" "$server_log"; exit 1; }
log() { cat "$tmp/docs/Kelvora/Log.txt" 2>/dev/null; }
settings="$tmp/appdata/Application Support/Kelvora/UsersMaster2.xml"
record="$tmp/shared/Application Support/Kelvora/localDownloadRecord.xml"
remakes="$tmp/shared/Application Support/Kelvora"
feedback=" "

# Waits up to 10 s for a command to succeed.
eventually() {
    for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
    "$@"
}
offers() { [ "$(log | grep -c "offering 2.3.001")" -ge "$1" ]; }
stored() { grep -q "lastUpdateNotificationVersion=\"$1\"" "$settings"; }
tracked() { grep -q '<pack name="Night Drive"/>' "$record"; }

# Clicks a point of the window until a check holds (a busy app can miss a click).
click_until() {
    local x=$1 y=$2; shift 2
    for _ in 1 2 3; do
        "$xwindow" click Kelvora "$x" "$y"
        for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
    done
    return 1
}

# Opens the Help menu (the bar answers only in the active window: the first click may only
# focus it) and chooses the row whose middle is at y.
choose_help_item() {
    local opened=""
    for _ in 1 2 3; do
        "$xwindow" click Kelvora 331 11
        "$xwindow" wait menu 3 2>/dev/null && { opened=yes; break; }
    done
    [ -n "$opened" ] || fail "the Help menu did not open"
    sleep 0.3
    "$xwindow" click Kelvora 360 "$1"
}
feedback_row=83 check_row=271

eventually offers 1 || fail "the start did not offer 2.3.001"
[ -e "$remakes/.kelvora-staging-unpacking" ] && fail "the start left a cut-short install's staging"
[ "$(cat "$remakes/.kelvora-staging-moving/replaced/Remakes/Index.xml" 2>/dev/null)" = old ] \
    || fail "the start removed the only copy of a replaced file"
log | grep -qF "kept in $remakes/.kelvora-staging-moving/replaced" || fail "the log does not say where the kept backups are"
eventually eval '[ "$(head -1 "$remakes/RemakesVersion.txt" 2>/dev/null | tr -d "\r")" = 2 ]' \
    || fail "the Remakes pack was not brought to version 2"
[ -f "$remakes/Remakes/Index.xml" ] || fail "the Remakes pack is missing"
sleep 1
shot updates-1-app-popup

read -r W H _ < <("$xwindow" geometry Kelvora)
at() { python3 -c "H = $H; W = $W; s = (H - 24) / 641; print(int($1), int($2))"; }
read -r SKIP_X SKIP_Y < <(at "88 * s" "H - 44 * s")
read -r REMIND_X REMIND_Y < <(at "W - 218 * s" "H - 44 * s")
echo "window $W x $H: skip at $SKIP_X, $SKIP_Y; remind at $REMIND_X, $REMIND_Y"

click_until "$SKIP_X" "$SKIP_Y" stored 23001 || fail "Skip This Version was not stored"
sleep 1
shot updates-2-packs-popup
click_until "$SKIP_X" "$SKIP_Y" tracked || fail "the \"packs\" popup's Skip did not list Night Drive as seen"
sleep 0.5
shot updates-3-skipped
close_app || fail "$closed"

# The next start offers nothing.
"$xwindow" prepare
"$app" >"$tmp/out2.log" 2>&1 &
pid=$!
export XWINDOW_PID=$pid
"$xwindow" wait Kelvora 30 || fail "the second start has no window"
eventually eval 'log | grep -q "no newer version to offer"' || fail "the second start offered the skipped version"
sleep 1
shot updates-4-second-start
offers 2 && fail "the second start showed the \"app\" popup"

# The menu offers the skipped version again; Remind Me Later closes it.
choose_help_item "$check_row"
eventually offers 2 || fail "\"Check for Updates...\" did not offer 2.3.001 again"
sleep 1
shot updates-5-menu-app-popup
click_until "$REMIND_X" "$REMIND_Y" stored 0 || fail "Remind Me Later was not stored"

# The feedback form, with a crash report the system left and nobody has sent.
reports="$tmp/appdata/Logs/DiagnosticReports"
mkdir -p "$reports"
echo '<crash reason="test"/>' > "$reports/Kelvora_2026-12-01.crash"
sleep 0.5
choose_help_item "$feedback_row"
"$xwindow" wait "$feedback" 10 || fail "\"Send Feedback\" did not open the feedback window"
read -r FW _ < <("$xwindow" geometry "$feedback")
form() { python3 -c "s = $FW / 400; print(int($1), int($2))"; }
read -r EMAIL_X EMAIL_Y < <(form "200 * s" "15 + 153 * s")
read -r MESSAGE_X MESSAGE_Y < <(form "200 * s" "15 + 230 * s")
read -r SEND_X SEND_Y < <(form "92 * s" "15 + 320 * s")
read -r CLOSE_X CLOSE_Y < <(form "378 * s" "15 + 15 * s")

"$xwindow" click "$feedback" "$EMAIL_X" "$EMAIL_Y"
"$xwindow" type "$feedback" "learner@example.com"
"$xwindow" click "$feedback" "$MESSAGE_X" "$MESSAGE_Y"
"$xwindow" type "$feedback" "The filter sweep is lovely"
sleep 0.3
shot updates-6-feedback-form

posted() { grep -q "^Feedback post" "$server_log"; }
for _ in 1 2 3; do
    "$xwindow" click "$feedback" "$SEND_X" "$SEND_Y"
    for _ in $(seq 50); do posted && break 2; sleep 0.1; done
done
posted || fail "the feedback form posted nothing"
post=$(grep "^Feedback post" "$server_log")
echo "$post"
[ "$(echo "$post" | wc -l)" -eq 1 ] || fail "the form was posted more than once"
case "$post" in
    "Feedback post, multipart: blank=blank email=learner@example.com message=The filter sweep is lovely version="*" os="*" numOfFiles=1 [file0 Kelvora_2026-12-01.crash text/xml "*" bytes]") ;;
    *) fail "not the form as filled in, with its one crash report" ;;
esac
eventually eval 'grep -q "<report name=\"Kelvora_2026-12-01.crash\"/>" "$settings"' \
    || fail "the sent crash report was not marked as sent"
sleep 0.5
shot updates-7-feedback-sent

"$xwindow" click "$feedback" "$CLOSE_X" "$CLOSE_Y"
for _ in $(seq 50); do "$xwindow" wait "$feedback" 0 2>/dev/null || break; sleep 0.1; done
"$xwindow" wait "$feedback" 0 2>/dev/null && fail "the feedback window's close button left it open"
close_app || fail "$closed"
exit 0
