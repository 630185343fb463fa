#!/usr/bin/env bash
# Builds kelto as a Debian packager would (Release, with the flags of dpkg-buildflags, no tests)
# into DIR (default build-package) and makes the Debian package there: DIR/kelto_*.deb.
# Further arguments go to CMake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-package}
shift || true
cd "$top"
scripts/setup-debian.sh

# The flags are read once, when DIR is first configured, as CMake reads CXXFLAGS and LDFLAGS.
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
ninja -C "$dir"
rm -f "$dir"/kelto_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/kelto_*.deb
