#!/usr/bin/env bash
# Installs the Debian 12 packages that kelto needs and that are missing, as root or through sudo.
#   run      what building and running it needs (the default)
#   package  that, and what making its Debian package needs
#   web      that of run, and what building the web page needs
#   test     that, and what its tests, sanitizer builds and checks need
# Usage: scripts/setup-debian.sh [run|package|web|test]
set -euo pipefail
set_name=${1:-run}

# The compiler, the build tools, the libraries of the window (SDL2, X11), the terminal (chafa)
# and the PNG writer (zlib, for the fonts too), and the console fonts whose glyphs the program
# takes.
run=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libchafa-dev zlib1g-dev
  console-setup-linux)
# dpkg-shlibdeps, and file, which CPack calls.
package=(dpkg-dev file)
# Debian's WebAssembly tool chain, which brings its node.
web=(emscripten)
# GoogleTest and Google Benchmark; Clang with its sanitizer and fuzzer run times and
# clang-format; groff for the manual page's check; real terminals and an X server with a font and
# key events, and screenshots of them; GNU screen, the other multiplexer; the locales' sources,
# from which a test makes an 8-bit locale; lintian, Debian's judge of the package; xxd, against
# which the benchmark measures and by which the terminal tests read a page's bits, and netpbm's
# PNG writer, against which the benchmarks measure the pictures' sizes. libpng reads the pictures
# back, a reader apart from the program's own writer. setxkbmap and the layouts it sets, for the
# window's keys under German and French layouts; desktop-file-validate and appstreamcli, the
# desktop's judges of the entry and the metainfo. For the web page: GoogleTest's sources (built
# with emscripten), Chromium and python3-websockets to drive it through the DevTools protocol.
test=(libgtest-dev libgmock-dev libbenchmark-dev libpng-dev clang libclang-rt-14-dev clang-format
  groff-base tmux screen xvfb xauth xdotool x11-utils imagemagick xterm kitty xfonts-base locales
  lintian xxd x11-xkb-utils xkb-data desktop-file-utils appstream netpbm "${web[@]}" googletest
  chromium python3-websockets)

case $set_name in
  run) packages=("${run[@]}") purpose="building and running kelto" ;;
  package) packages=("${run[@]}" "${package[@]}") purpose="building kelto and its package" ;;
  web) packages=("${run[@]}" "${web[@]}") purpose="building kelto's web page" ;;
  test) packages=("${run[@]}" "${package[@]}" "${test[@]}") purpose="building and testing kelto" ;;
  *)
    echo "Usage: scripts/setup-debian.sh [run|package|web|test]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "setup-debian: ${missing[*]} must be installed for $purpose; run this as root," \
      "or install them yourself" >&2
    exit 1
  fi
  as_root=(sudo)
fi
# apt-get asks nothing, also where there is no standard input; a lock held by another apt is
# waited for.
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
echo "setup-debian: installing for $purpose, with what they need: ${missing[*]}"
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
