#!/usr/bin/env bash
# Builds Kelvora (Release) and starts it. The demo content beside the executable
# is installed into the shared data folder on first start.
set -euo pipefail

cd "$(dirname "$0")/.."

scripts/setup-debian.sh
scripts/build.sh build/release Release -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=OFF -- Kelvora

exec build/release/src/Kelvora_artefacts/Release/Kelvora "$@"
