# Sourced by the app's end-to-end tests: starts "$app" with every folder in a temporary
# directory ($tmp, removed on exit) and waits for its window; $pid is the app.
#   start_app          a learner from the demo course is there already: the app opens on it
#   start_app fresh    a first run: nothing there, and no window to wait for
#   before_launch      (the caller's, when defined) runs once the folders are set
#   close_app          ends it by closing its window and checks a clean exit
#   (needs $app and $xwindow)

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
    trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null; rm -rf "$tmp" /tmp/kelvora-server-$$.log' EXIT
    export HOME="$tmp/home" KELVORA_DOCUMENTS_DIR="$tmp/docs" KELVORA_APPDATA_DIR="$tmp/appdata" KELVORA_SHARED_DIR="$tmp/shared"
    mkdir -p "$HOME"
    # ALSA reaches PulseAudio (when there is one) through the user's configuration.
    printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"

    [ "${1:-}" = fresh ] || seed_learner
    # A caller's fixture content goes in before the app installs what is missing.
    if declare -F before_launch >/dev/null; then before_launch; fi

    "$xwindow" prepare
    started=$(date +%s.%N)
    "$app" >"$tmp/out.log" 2>&1 &
    pid=$!
    export XWINDOW_PID=$pid   # only this run's windows, not those of tests running beside it

    [ "${1:-}" = fresh ] && return 0

    if ! "$xwindow" wait Kelvora 30; then
        kill -0 "$pid" 2>/dev/null || echo "the app exited without a window (is another Kelvora running? $(pgrep -a Kelvora))"
        cat "$tmp/out.log"; exit 1
    fi
}

# Closes the window as a window manager would, again each second (a request that lands
# while the app is busy can go unseen); fails, saying why in $closed, unless the app
# exits with status 0.
close_app() {
    local status
    for _ in $(seq 30); do
        "$xwindow" close Kelvora 1 >/dev/null 2>&1
        for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
    done
    if kill -0 "$pid" 2>/dev/null; then closed="the app did not quit"; return 1; fi
    wait "$pid"; status=$?; pid=""
    [ "$status" -eq 0 ] || { closed="exit status $status"; return 1; }
}
