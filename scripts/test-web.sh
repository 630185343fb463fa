#!/usr/bin/env bash
# Tests the web page: the models' own unit tests built with emscripten and run by node, so that
# the page's build cannot drift from the program's, then the page itself in Debian's Chromium,
# headless, served by scripts/serve-web.sh and held against the native program's screenshots.
# Usage: scripts/test-web.sh [DIR]   (default build-web, as scripts/build-web.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-web}
cd "$top"
scripts/setup-debian.sh test
scripts/build-web.sh "$dir" -DBUILD_TESTING=ON
dir=$(cd "$dir" && pwd)
echo "test-web.sh: the models' tests as WebAssembly, under node"
(cd "$dir/wasm" && ctest --output-on-failure -j "$(nproc)")

echo "test-web.sh: building the native program in $dir/native, whose screenshots the page must" \
  "match"
ninja -C "$dir/native" kelto
echo "test-web.sh: the page in headless Chromium"
# Debian's own Python, which python3-websockets is for, whatever python3 comes first on PATH.
KELTO_WEB_SITE="$dir/site" /usr/bin/python3 tests/web_page_test.py "$dir/native/kelto" \
  "$top/scripts/serve-web.sh" "$dir/page-test"
