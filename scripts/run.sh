#!/usr/bin/env bash
# Builds kelto and runs it on a ready sample: a folder with standard.nam and a file to view.
# With an X display it opens in the window, in a terminal without one there; otherwise the name
# and the page keys are fed on standard input, and the texts shown on standard output.
# Usage: scripts/run.sh [FILE]   (default: a sample of 1,059 bytes)
set -euo pipefail
file=
if [[ $# -ge 1 ]]; then
  # Taken from where the user stands, before this moves to the repository.
  file=$(realpath -- "$1")
  [[ -f $file ]] || {
    echo "run.sh: $1 is no file to view" >&2
    exit 2
  }
fi
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup-debian.sh run
# Only what a run needs: the program, which brings its presenter modules; the test options that
# scripts/test.sh may have set in the same folder are left as they are.
echo "run.sh: building kelto in build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build kelto

sample=build/sample
mkdir -p "$sample"
touch "$sample/standard.nam"
if [[ -n $file ]]; then
  cp -- "$file" "$sample/viewed.bin"
else
  # Every byte value four times, then a text: something to see on the first two pages.
  { for i in $(seq 0 255); do printf "\\$(printf %03o "$i")%.0s" 1 2 3 4; done
    printf 'kelto shows the bits of every byte.'; } >"$sample/viewed.bin"
fi
rm -rf "$sample/screenshots"
mkdir -p "$sample/screenshots"
status=0
cd "$sample"
if [[ -n ${DISPLAY:-} && -e ../lib/kelto/kelto-window.so ]]; then
  # In the window, paged by hand; the pictures then hold the texts too.
  echo "In the window: a key for each page, Ctrl+Break to quit."
  ../kelto --display=window --screenshots=screenshots viewed.bin || status=$?
elif [[ -t 0 && -t 1 && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # In a terminal without a graphical display, the terminal itself is the PC's screen.
  read -r -p "A key for each page, Ctrl+6 (Ctrl+Break) to quit. Enter to start. "
  ../kelto --display=terminal --screenshots=screenshots viewed.bin || status=$?
else
  # The file name, then one key for each of the 58 pages.
  { printf 'viewed.bin\r\n'; printf ' %.0s' $(seq 57); } |
    ../kelto --screenshots=screenshots | cat || status=$?
fi
cd "$top"

# The pictures that the viewing really left.
pages=("$sample"/screenshots/page-*.png)
[[ -e ${pages[0]} ]] || pages=()
shown=
case ${#pages[@]} in
  0) ;;
  1) shown=$(basename "${pages[0]}") ;;
  2) shown="$(basename "${pages[0]}"), $(basename "${pages[1]}")" ;;
  *) shown="$(basename "${pages[0]}") ... $(basename "${pages[-1]}")" ;;
esac
[[ -e $sample/screenshots/exit.png ]] && shown+=${shown:+, }exit.png
if [[ -n $shown ]]; then
  echo "The screens are pictures in $sample/screenshots/: $shown."
else
  echo "No screen was written as a picture."
fi
exit "$status"
