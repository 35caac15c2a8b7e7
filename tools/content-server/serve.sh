#!/bin/sh
# Serves the demo content for a try by hand and prints what to set:
#   tools/content-server/serve.sh [build folder] [port]
# then, in another shell:  KELVORA_SERVER_URL=http://127.0.0.1:<port> build/test/src/Kelvora_artefacts/...
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build/test}
port=${2:-8765}
exec "$build/tools/content-server/kelvora-content-server" --content "$here/content" --port "$port"
