#!/usr/bin/env bash
# Builds and runs the whole test suite with a virtual display and a PulseAudio
# null sink as the audio device, then stops both.
#   scripts/test.sh                 the normal build (what CI runs)
#   scripts/test.sh --sanitize address|thread [ctest -R filter]
set -euo pipefail

cd "$(dirname "$0")/.."

sanitize=""
if [ "${1:-}" = "--sanitize" ]; then
    sanitize=$2; shift 2
fi
filter=("$@")

scripts/setup-debian.sh

build_dir=build/test${sanitize:+-$sanitize}
scripts/build.sh "$build_dir" Debug -DKELVORA_SANITIZE="$sanitize"

# Everything the tests start lives in one private folder, removed on exit.
runtime=$(mktemp -d)
chmod 700 "$runtime"
pids=()

cleanup() {
    XDG_RUNTIME_DIR="$runtime" pulseaudio --kill >/dev/null 2>&1 || true
    for pid in "${pids[@]}"; do kill "$pid" >/dev/null 2>&1 || true; done
    # A test killed mid-way can leave a folder it made read-only or immutable.
    chattr -R -i "$runtime" >/dev/null 2>&1 || true
    chmod -R u+w "$runtime" >/dev/null 2>&1 || true
    rm -rf "$runtime"
}
trap cleanup EXIT

display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
# ThreadSanitizer cannot see a shared-memory segment attached (shmat) where a finished
# thread's stack was: the framework's window pixels written there look like a race with
# that thread. Without MIT-SHM the framework draws into ordinary memory.
xvfb_extensions=()
[ "$sanitize" = thread ] && xvfb_extensions=(-extension MIT-SHM)
Xvfb ":$display" -screen 0 1440x900x24 -nolisten tcp -noreset "${xvfb_extensions[@]}" >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"

export XDG_RUNTIME_DIR="$runtime"
# What the tests and the programs they start leave in the temporary folder goes with it.
export TMPDIR="$runtime"
export HOME="$runtime/home"
mkdir -p "$HOME"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"
pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disable-shm=yes \
    --load="module-null-sink sink_name=out" --load="module-native-protocol-unix" \
    >"$runtime/pulse.log" 2>&1 || echo "warning: PulseAudio did not start; audio-device tests will skip"

for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# Most app and window tests wait on timers, the display or the sink rather than the CPU,
# so a small machine still runs four at a time.
jobs=$(nproc); [ "$jobs" -lt 4 ] && jobs=4
ctest_args=(--test-dir "$build_dir" --output-on-failure -j "$jobs")
[ ${#filter[@]} -gt 0 ] && ctest_args+=("${filter[@]}")

# The suppression files name third-party libraries only; see their comments.
suppressions=$PWD/tests/sanitizers
if [ "$sanitize" = "thread" ]; then
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$suppressions/tsan.supp"
elif [ "$sanitize" = "address" ]; then
    export ASAN_OPTIONS="detect_leaks=1 abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp"
    export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
fi

ctest "${ctest_args[@]}"
