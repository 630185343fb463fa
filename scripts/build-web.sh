#!/usr/bin/env bash
# Builds the web page with Debian's emscripten: DIR/site (DIR default build-web) holds its static
# files (the page, its script and style, the program as kelto.js, kelto.worker.js and
# kelto.wasm, the icon), made from the same services/ and viewer/ as the program. DIR/native holds
# the font generator built for this machine, DIR/wasm the WebAssembly build. Further arguments go
# to the WebAssembly build's CMake (-DBUILD_TESTING=ON builds the models' tests for node).
# Usage: scripts/build-web.sh [DIR] [CMAKE-ARGUMENTS...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-web}
shift || true
cd "$top"
scripts/setup-debian.sh web
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
# emscripten's tools run under node and need Debian's node modules (acorn), which another node
# than Debian's own does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

echo "build-web.sh: building the font generator for this machine in $dir/native"
cmake -S . -B "$dir/native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$dir/native" font_generator

echo "build-web.sh: building the page with emscripten in $dir/wasm${*:+ with $*}" \
  "(a first build on a machine also builds emscripten's libraries: minutes)"
# The tests run under the node on PATH, without the flag that emcmake would give it, which
# today's node refuses.
emcmake cmake -S . -B "$dir/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
  -DKELTO_FONT_GENERATOR="$dir/native/services/display/font_generator" \
  -DKELTO_WEB_SITE="$dir/site" "$@" >/dev/null
ninja -C "$dir/wasm"
echo "build-web.sh: the page is in $dir/site/; scripts/serve-web.sh serves it"
