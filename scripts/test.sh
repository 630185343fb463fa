#!/usr/bin/env bash
# Builds kelto and runs every test: the normal build, then the address and undefined-behaviour
# sanitizer build, then the source format check.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup-debian.sh

jobs=$(nproc)
scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs")

scripts/build.sh build-asan -DKELTO_SANITIZE=address,undefined -DKELTO_BENCHMARKS=OFF
(cd build-asan && ctest --output-on-failure -j "$jobs")

scripts/check-format.sh
echo "All tests passed."
