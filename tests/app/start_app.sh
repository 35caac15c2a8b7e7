# Sourced by the app's end-to-end tests: starts "$app" with every folder in a temporary
# directory ($tmp, removed on exit) and waits for its window; $pid is the app.
#   start_app          a learner from the demo course is there already: the app opens on it
#   start_app fresh    a first run: nothing there, and no window to wait for
#   before_launch      (the caller's, when defined) runs once the folders are set
#   close_app [term]   ends it by closing its window (or with SIGTERM, as a desktop
#                      session does) and checks a clean exit
#   start_content_server [options]
#                      before start_app: the content server tool ($server) on a free
#                      port, the app pointed at it; its output in $server_log
#   wait_for N command waits up to N seconds for the command to succeed
#   thread_killed      whether the app's output says it killed a thread by force
#   startup_log, link_log   the app's StartupLog.txt and Log.txt
#   window_up NAME, window_gone NAME   whether a window of the app's with that name is up
#   choose_from_bar X Y CHECK...   the menu under X on the bar, its row Y pixels down,
#                      chosen until CHECK holds
#   measure_bar_layout, px EXPR    the main window's size W, H and its layout's scale s;
#                      a layout expression in units as a whole pixel number
#   (needs $app and $xwindow)

# A pixel read takes a while itself, so the clock counts, not the tries.
wait_for() {
    local end=$((SECONDS + $1)); shift
    while true; do
        "$@" && return 0
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# Settings naming a learner made from the demo course who has seen the "What's New"
# video, usage information refused.
seed_learner() {
    local master learner settings
    master="$(dirname "$app")/content/shared/Challenges/The Orlimar/Master.xml"
    learner="$KELVORA_DOCUMENTS_DIR/Kelvora/Tester.syn"
    settings="$KELVORA_APPDATA_DIR/Application Support/Kelvora/UsersMaster2.xml"
    mkdir -p "$(dirname "$learner")" "$(dirname "$settings")"
    { echo '<props username="Tester" currentSection="The Orlimar" migrationVidWatched="true">'; grep -v '^<?xml' "$master"; echo '</props>'; } > "$learner"
    printf '<users analyticsOK="false" firstChosenLanguage="English" lastUser="%s"/>\n' "$learner" > "$settings"
}

# Skips the test (exit 77) unless the PulseAudio null sink "out" the test command sets up is there.
require_audio_sink() {
    if ! pactl info >/dev/null 2>&1 || ! pactl list short sinks | grep -q "^[0-9]*\s*out\s"; then
        echo "no PulseAudio sink named out: skipped"; exit 77
    fi
}

start_app() {
    tmp=$(mktemp -d)
    pid=""
    # Never leave an instance behind: the app allows one instance per machine. This trap
    # replaces the caller's, so it also stops the caller's server (server_pid) if there is one.
    trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null; rm -rf "$tmp" "${TMPDIR:-/tmp}/kelvora-server-$$.log"' EXIT
    export HOME="$tmp/home" KELVORA_DOCUMENTS_DIR="$tmp/docs" KELVORA_APPDATA_DIR="$tmp/appdata" KELVORA_SHARED_DIR="$tmp/shared"
    mkdir -p "$HOME"
    # ALSA reaches PulseAudio (when there is one) through the user's configuration.
    printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"

    [ "${1:-}" = fresh ] || seed_learner
    # A caller's fixture content goes in before the app installs what is missing.
    if declare -F before_launch >/dev/null; then before_launch; fi

    "$xwindow" prepare
    started=$(date +%s.%N)
    # KELVORA_APP_PRELOAD: libraries a harness check preloads into the app alone.
    LD_PRELOAD="${KELVORA_APP_PRELOAD:-${LD_PRELOAD:-}}" "$app" >"$tmp/out.log" 2>&1 &
    pid=$!
    export XWINDOW_PID=$pid   # only this run's windows, not those of tests running beside it

    [ "${1:-}" = fresh ] && return 0

    if ! "$xwindow" wait Kelvora 30; then
        kill -0 "$pid" 2>/dev/null || echo "the app exited without a window (is another Kelvora running? $(pgrep -a Kelvora))"
        cat "$tmp/out.log"; exit 1
    fi
}

# Starts the content server tool with the demo content and the given options; start_app's
# exit trap stops it. Exits the test when the server does not come up.
start_content_server() {
    local content
    content=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../content" && pwd)
    server_log=${TMPDIR:-/tmp}/kelvora-server-$$.log
    "$server" --content "$content" --port 0 "$@" > "$server_log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do grep -q KELVORA_SERVER_URL "$server_log" && break; sleep 0.1; done
    KELVORA_SERVER_URL=$(grep -o 'KELVORA_SERVER_URL=.*' "$server_log" | head -1 | cut -d= -f2-)
    if [ -z "$KELVORA_SERVER_URL" ]; then
        echo "the content server did not start"; cat "$server_log"
        kill "$server_pid" 2>/dev/null; rm -f "$server_log"; exit 1
    fi
    export KELVORA_SERVER_URL
}

startup_log() { cat "$KELVORA_DOCUMENTS_DIR/Kelvora/StartupLog.txt" 2>/dev/null; }
link_log() { cat "$KELVORA_DOCUMENTS_DIR/Kelvora/Log.txt" 2>/dev/null; }
window_up() { "$xwindow" wait "$1" 0 >/dev/null 2>&1; }
window_gone() { ! window_up "$1"; }

# The bar answers only in the active window (the first click may only focus it), and a
# loaded machine can miss a click: so each menu opens up to three times, and the whole
# choice is tried three times, a menu left open closed by a click on the header.
choose_from_bar() {
    local x=$1 y=$2; shift 2
    for _ in 1 2 3; do
        for _ in 1 2 3; do
            "$xwindow" click Kelvora "$x" 11
            "$xwindow" wait menu 3 >/dev/null 2>&1 && break
        done
        sleep 0.3
        "$xwindow" click Kelvora "$((x + 40))" "$y"
        wait_for 5 "$@" && return 0
        "$xwindow" click Kelvora 700 45
        sleep 0.3
    done
    return 1
}

# The content below the 24-pixel bar is 641 units high.
measure_bar_layout() { read -r W H _ < <("$xwindow" geometry Kelvora); s=$(awk -v h="$H" 'BEGIN { print (h - 24) / 641 }'); }
px() { awk -v s="$s" -v W="$W" -v H="$H" "BEGIN { printf \"%d\", $1 }"; }

# A thread killed by force takes the app down with it, or leaves it running on freed memory.
thread_killed() { grep -q "killing thread by force" "$tmp/out.log" 2>/dev/null; }

# Closes the window as a window manager would (with "term": sends SIGTERM), again each
# second (a request that lands while the app is busy can go unseen); fails, saying why
# in $closed, unless the app exits with status 0 and killed no thread.
close_app() {
    local status
    for _ in $(seq 30); do
        if [ "${1:-}" = term ]; then kill -TERM "$pid" 2>/dev/null; else "$xwindow" close Kelvora 1 >/dev/null 2>&1; fi
        for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
    done
    if kill -0 "$pid" 2>/dev/null; then closed="the app did not quit"; return 1; fi
    wait "$pid"; status=$?; pid=""
    [ "$status" -eq 0 ] || { closed="exit status $status"; return 1; }
    ! thread_killed || { closed="a thread was killed by force"; return 1; }
}
