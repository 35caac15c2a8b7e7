#!/usr/bin/env bash
# Builds Kelvora (Release) and starts it. The demo content beside the executable
# is installed into the shared data folder on first start.
set -euo pipefail

cd "$(dirname "$0")/.."

scripts/setup-debian.sh
scripts/build.sh build/release Release -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=OFF -- Kelvora

app=$PWD/build/release/src/Kelvora_artefacts/Release/Kelvora

# kelvora:// links open the program: its desktop entry, pointing at this build.
applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$applications"
# Quoted only when it must be: xdg-open's own launcher takes the first word as it stands.
exec_path=$app
case "$app" in *[[:space:]\"\'\\\<\>\~\|\&\;\$\*\?\#\(\)\`]*) exec_path="\"$app\"" ;; esac
sed "s|^Exec=Kelvora |Exec=$exec_path |" packaging/kelvora.desktop > "$applications/kelvora.desktop"
if command -v xdg-mime >/dev/null; then xdg-mime default kelvora.desktop x-scheme-handler/kelvora || true; fi
if command -v update-desktop-database >/dev/null; then update-desktop-database "$applications" || true; fi

exec "$app" "$@"
