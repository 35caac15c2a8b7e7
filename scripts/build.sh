#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh <build-dir> <build-type> [extra cmake args...] [-- targets...]
set -euo pipefail

cd "$(dirname "$0")/.."

build_dir=$1; shift
build_type=$1; shift

cmake_args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
targets=("$@")

# The compiler cache serves a clone in any folder: paths inside the project are hashed
# relative to it, and the working folder is kept out of the hash of objects with debug
# info (a hit may then name another clone's folder in its debug info).
if [ -z "${CCACHE_BASEDIR:-}" ] || [[ "$PWD/" != "${CCACHE_BASEDIR%/}/"* ]]; then
    export CCACHE_BASEDIR=$PWD
fi
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

jobs=$(nproc)
mkdir -p "$(dirname "$build_dir")"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "${cmake_args[@]}" > "$build_dir.configure.log" 2>&1 \
    || { cat "$build_dir.configure.log"; exit 1; }

if [ ${#targets[@]} -eq 0 ]; then
    cmake --build "$build_dir" -j "$jobs"
else
    cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"
fi
