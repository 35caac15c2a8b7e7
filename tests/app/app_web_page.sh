#!/usr/bin/env bash
# "Keyboard Shortcuts" chosen in the real window's Help menu hands its campaign address
# to the desktop's opener: a stand-in xdg-open first on PATH records what it is given.
#   app_web_page.sh <Kelvora binary> <xwindow helper>
# Points are in the window: "Help " at 331 on the bar; "Keyboard Shortcuts" is the
# sixth row of the Help menu (after the videos' submenu, a separator, two items and a
# separator), its middle at 159 (rows of 36, separators of 4 below the 24-pixel bar).
set -u

app=$1 xwindow=$2

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: skipped"
    exit 77
fi

own=$(mktemp -d)
mkdir -p "$own/bin"
cat > "$own/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >> "$own/opened.txt"
SCRIPT
chmod +x "$own/bin/xdg-open"
cat > "$own/services.xml" <<'XML'
<services>
  <setting name="productSite" value="https://kelvora.example"/>
</services>
XML
export PATH="$own/bin:$PATH" KELVORA_SERVICES_FILE="$own/services.xml"

. "$(dirname "$0")/start_app.sh"
start_app
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp" "$own"' EXIT

shot() {
    if [ -n "${KELVORA_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
        import -window root "$KELVORA_SCREENSHOT_DIR/$1.png"
    fi
}

fail() { echo "$1"; cat "$tmp/out.log"; exit 1; }

sleep 1
opened_menu=""
for _ in 1 2 3; do
    "$xwindow" click Kelvora 331 11
    "$xwindow" wait menu 3 2>/dev/null && { opened_menu=yes; break; }
done
[ -n "$opened_menu" ] || fail "the Help menu did not open"
sleep 0.3
shot web-page-help-menu
"$xwindow" click Kelvora "${SHORTCUTS_X:-360}" "${SHORTCUTS_Y:-159}"

for _ in $(seq 50); do [ -s "$own/opened.txt" ] && break; sleep 0.1; done
expected="https://kelvora.example/keyboard-shortcuts?utm_source=kelvora2_linux&utm_medium=app&utm_campaign=menu&utm_content=keyboard_shortcuts"
[ -s "$own/opened.txt" ] || fail "no address reached xdg-open"
got=$(cat "$own/opened.txt")
[ "$got" = "$expected" ] || fail "xdg-open got \"$got\", not \"$expected\""

close_app || fail "$closed"
echo "xdg-open got $got"
exit 0
