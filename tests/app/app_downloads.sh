#!/usr/bin/env bash
# A new learner downloads "Night Drive" from the content server in the real window,
# closes the window and finds the pack in the selector; then removes it again.
#   app_downloads.sh <Kelvora binary> <xwindow helper> <content server binary>
# Points are in the window: "Options" at 89 on the bar, "Download Lesson Packs..." at
# 126, 142; the download window's buttons follow its scale (the content's height over
# 641 units, below the 24-pixel bar).
set -u

app=$1 xwindow=$2 server=$3

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: skipped"
    exit 77
fi

. "$(dirname "$0")/start_app.sh"
start_content_server
start_app

shot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/$1.png"
    fi
}

fail() { echo "$1"; cat "$tmp/out.log"; exit 1; }

# The bar answers only in the active window: the first click may only focus it.
open_options() {
    for _ in 1 2 3; do
        "$xwindow" click Kelvora "${OPTIONS_X:-89}" 11
        "$xwindow" wait menu 3 2>/dev/null && return 0
    done
    return 1
}

record() { cat "$tmp/shared/Application Support/Kelvora/localDownloadRecord.xml" 2>/dev/null; }

sleep 1
open_options || fail "the Options menu did not open"
sleep 0.3
shot downloads-0-options-menu
"$xwindow" click Kelvora "${DOWNLOAD_X:-126}" "${DOWNLOAD_Y:-142}"

for _ in $(seq 100); do grep -q "DownloadDisplay" "$tmp/docs/Kelvora/Log.txt" 2>/dev/null && break; sleep 0.1; done
grep -q "DownloadDisplay" "$tmp/docs/Kelvora/Log.txt" 2>/dev/null || fail "the download window did not open"
sleep 0.5
shot downloads-1-window

# The largest window titled "Kelvora" in the tree: the main window.
read -r W H < <(xwininfo -root -tree | grep '"Kelvora"' | grep -o '[0-9]\+x[0-9]\+' | sort -t x -k1,1n | tail -1 | tr x ' ')
at() { python3 -c "H = $H; W = $W; s = (H - 24) / 641; print(int($1), int($2))"; }
read -r ROW_X ROW3_Y < <(at "W - 150 * s" "24 + 309 * s")
read -r TRASH_X _ < <(at "W - 39 * s" "0")
read -r CLOSE_X CLOSE_Y < <(at "W - 59 * s" "H - 24 * s")
echo "window $W x $H: download at $ROW_X, $ROW3_Y; remove at $TRASH_X; close at $CLOSE_X, $CLOSE_Y"

# "Download" on the third row: the pack is requested from the server.
"$xwindow" click Kelvora "$ROW_X" "$ROW3_Y"
sleep 0.3
shot downloads-2-preparing
for _ in $(seq 200); do record | grep -q '02 Night Drive, Slow Echo"' && [ "$(record | grep -c installItem)" -ge 4 ] && break; sleep 0.1; done
[ -f "$tmp/shared/Application Support/Kelvora/Challenges/Night Drive/Master.xml" ] || fail "Night Drive was not installed"
sleep 1
shot downloads-3-installed

"$xwindow" click Kelvora "$CLOSE_X" "$CLOSE_Y"
sleep 1.5
shot downloads-4-closed
# The pack selector lists the new pack (choosing it is the selector's own flow).
"$xwindow" click Kelvora "${SELECTOR_X:-24}" "${SELECTOR_Y:-85}"
sleep 0.6
shot downloads-4b-selector
"$xwindow" click Kelvora 700 45
sleep 0.4

# Remove it again.
open_options || fail "the Options menu did not open again"
"$xwindow" click Kelvora "${DOWNLOAD_X:-126}" "${DOWNLOAD_Y:-142}"
for _ in $(seq 100); do [ "$(grep -c DownloadDisplay "$tmp/docs/Kelvora/Log.txt")" -ge 2 ] && break; sleep 0.1; done
sleep 1
nightDrive="$tmp/shared/Application Support/Kelvora/Challenges/Night Drive"
for _ in 1 2 3; do
    "$xwindow" click Kelvora "$TRASH_X" "$ROW3_Y"
    sleep 0.4
    shot downloads-5-removing
    for _ in $(seq 30); do [ -e "$nightDrive" ] || break 2; sleep 0.1; done
done
[ -e "$tmp/shared/Application Support/Kelvora/Challenges/Night Drive" ] && fail "Night Drive was not removed"
[ -f "$tmp/shared/Application Support/Kelvora/Challenges/The Orlimar/Master.xml" ] || fail "the removal touched the core pack"
[ -f "$tmp/shared/Application Support/Kelvora/Challenges/Bright Corners/Master.xml" ] || fail "the removal touched Bright Corners"
sleep 1
shot downloads-6-removed
"$xwindow" click Kelvora "$CLOSE_X" "$CLOSE_Y"
sleep 1
shot downloads-7-closed
"$xwindow" click Kelvora "${SELECTOR_X:-24}" "${SELECTOR_Y:-85}"
sleep 0.6
shot downloads-8-selector
"$xwindow" click Kelvora 700 45
sleep 0.4

close_app || fail "$closed"
exit 0
