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

jobs=$(nproc)
mkdir -p "$(dirname "$build_dir")"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "${cmake_args[@]}" > "$build_dir.configure.log" 2>&1 \
    || { cat "$build_dir.configure.log"; exit 1; }

if [ ${#targets[@]} -eq 0 ]; then
    cmake --build "$build_dir" -j "$jobs"
else
    cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"
fi
