# Sourced by the app's end-to-end tests: starts "$app" with every folder in a temporary
# directory ($tmp, removed on exit) and waits for its window; $pid is the app.
#   start_app    (needs $app and $xwindow)

start_app() {
    tmp=$(mktemp -d)
    pid=""
    # Never leave an instance behind: the app allows one instance per machine.
    trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
    export HOME="$tmp/home" KELVORA_DOCUMENTS_DIR="$tmp/docs" KELVORA_APPDATA_DIR="$tmp/appdata" KELVORA_SHARED_DIR="$tmp/shared"
    mkdir -p "$HOME"
    # ALSA reaches PulseAudio (when there is one) through the user's configuration.
    printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"

    "$xwindow" prepare
    "$app" >"$tmp/out.log" 2>&1 &
    pid=$!

    if ! "$xwindow" wait Kelvora 30; then
        kill -0 "$pid" 2>/dev/null || echo "the app exited without a window (is another Kelvora running? $(pgrep -a Kelvora))"
        cat "$tmp/out.log"; exit 1
    fi
}
