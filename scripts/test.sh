#!/usr/bin/env bash
# Builds kelto and runs every test: the normal build, then the address and undefined-behaviour
# sanitizer build, the thread sanitizer build, a short run of each fuzz target, then the source
# format check.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup-debian.sh

jobs=$(nproc)
scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs")

scripts/build.sh build-asan -DKELTO_SANITIZE=address,undefined -DKELTO_BENCHMARKS=OFF
(cd build-asan && ctest --output-on-failure -j "$jobs")

# The keyboard hook and the signal thread run beside the program thread: their tests, and the
# whole program end to end, under ThreadSanitizer too.
scripts/build.sh build-tsan -DKELTO_SANITIZE=thread -DKELTO_BENCHMARKS=OFF
(cd build-tsan && ctest --output-on-failure -j "$jobs")

# A few seconds of each fuzz target; scripts/fuzz.sh runs them for longer.
scripts/fuzz.sh 5

scripts/check-format.sh
echo "All tests passed."
