#!/usr/bin/env bash
# Builds kelto and runs every test: the normal build, then the address and undefined-behaviour
# sanitizer build, the thread sanitizer build, the web page, a Clang build and the Debian
# package, a short run of each fuzz target, then the source format check.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup-debian.sh test

jobs=$(nproc)
# The project's own builds: with the tests, and with warnings as errors.
checked=(-DBUILD_TESTING=ON -DKELTO_WERROR=ON)
scripts/build.sh build "${checked[@]}" -DKELTO_BENCHMARKS=ON
(cd build && ctest --output-on-failure -j "$jobs")

scripts/build.sh build-asan "${checked[@]}" -DKELTO_SANITIZE=address,undefined -DKELTO_BENCHMARKS=OFF
(cd build-asan && ctest --output-on-failure -j "$jobs")

# The keyboard hook and the signal thread run beside the program thread: their tests, and the
# whole program end to end, under ThreadSanitizer too.
scripts/build.sh build-tsan "${checked[@]}" -DKELTO_SANITIZE=thread -DKELTO_BENCHMARKS=OFF
(cd build-tsan && ctest --output-on-failure -j "$jobs")

# The web page: the models' tests built with emscripten and run by node, and the page in
# headless Chromium.
scripts/test-web.sh

# Builds as users and packagers make them, without the tests: the program with Clang, and the
# Debian package from a Release build with the distribution's flags.
scripts/build.sh build-clang -DCMAKE_CXX_COMPILER=clang++ -DKELTO_WERROR=ON
scripts/package.sh build-package -DKELTO_WERROR=ON
scripts/check-package.sh build-package/kelto_*.deb

# A few seconds of each fuzz target; scripts/fuzz.sh runs them for longer.
scripts/fuzz.sh 5

scripts/check-format.sh
echo "All tests passed."
