#!/usr/bin/env bash
# Builds kelto as a Debian packager would (Release, with the flags of dpkg-buildflags, no tests)
# into DIR (default build-package) and makes the Debian package there: DIR/kelto_*.deb.
# Further arguments go to CMake (-DKELTO_PACKAGE_MAINTAINER="NAME <ADDRESS>" names the package's
# maintainer).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-package}
shift || true
cd "$top"
scripts/setup-debian.sh package

# The flags are read once, when DIR is first configured, as CMake reads CXXFLAGS and LDFLAGS.
echo "package.sh: building kelto in $dir/ (Release, with the flags of dpkg-buildflags)"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
ninja -C "$dir"
rm -f "$dir"/kelto_*.deb
echo "package.sh: making the package (cpack: stripping, dpkg-shlibdeps, the archive)"
(cd "$dir" && cpack -G DEB)
ls "$dir"/kelto_*.deb
