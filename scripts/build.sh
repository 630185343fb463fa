#!/usr/bin/env bash
# Builds kelto into DIR (default build) with Ninja; further arguments go to CMake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
cd "$top"
echo "build.sh: building kelto in $dir/${*:+ with $*}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
ninja -C "$dir"
