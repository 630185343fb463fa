#!/usr/bin/env bash
# A module whose library is not installed: the default choice passes over it with one line that
# names the package bringing the library, and a module asked for is refused with that line and
# exit code 1. The modules beside a copy of the program link a library that the loader cannot
# find; the window's and the PNG writer's lists name its package, the terminal's has none.
# Usage: missing_library_test.sh PROGRAM MODULE_WITHOUT_LIBRARY PNG_MODULE [PROGRAM_WITH_MODULES]
set -euo pipefail
program=$1 module=$2 png_module=$3 with_modules=${4:-}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() {
  echo "missing_library_test: $*" >&2
  exit 1
}

mkdir -p "$root/lib/kelto" "$root/folder"
cp "$program" "$root/kelto"
# A static program hands the runs that need a module to the program that loads them.
if [[ -n $with_modules ]]; then cp "$with_modules" "$root/lib/kelto/"; fi
for name in window terminal png; do cp "$module" "$root/lib/kelto/kelto-$name.so"; done
library=libkelto-absent.so.1
for name in window png; do
  printf 'libc.so.6 libc6\n%s kelto-absent1\n' "$library" >"$root/lib/kelto/kelto-$name.packages"
done
: >"$root/folder/standard.nam"
printf 'abc' >"$root/folder/data.bin"
{ printf 'data.bin\r'; printf 'k%.0s' $(seq 58); } >"$root/input"

# Runs the program's copy without a controlling terminal; its exit code goes to $status, its
# standard error to $root/errors.
run() {
  status=0
  (cd "$root/folder" && setsid -w env -u WAYLAND_DISPLAY "$@" <"$root/input" 2>"$root/errors") ||
    status=$?
}
expect() {
  local what=$1 code=$2 line=$3
  [[ $status -eq $code && $(cat "$root/errors") == "$line" ]] ||
    fail "$what: exit code $status (not $code), standard error: $(cat "$root/errors")"
}

window="kelto: the window display is not available: it needs the package kelto-absent1 ($library is missing)"
run "$root/kelto" --display=window >/dev/null
expect "--display=window" 1 "$window"
run "$root/kelto" --display=terminal >/dev/null
expect "--display=terminal" 1 \
  "kelto: the terminal display is not available: it needs $library, which is not installed"
run "$root/kelto" --display=none --screenshots="$root/shots" >/dev/null
expect "--screenshots" 1 \
  "kelto: --screenshots is not available: it needs the package kelto-absent1 ($library is missing)"
[[ ! -e $root/shots ]] || fail "--screenshots without its library made the screenshot folder"

# With a graphical display and the console on standard output, the window is chosen first and
# passed over, and the whole viewing runs with no display, its keys read from the input (the real
# PNG writer shows its pages).
cp "${png_module%.so}.packages" "$png_module" "$root/lib/kelto/"
run env DISPLAY=:99 "$root/kelto" --screenshots=shots >/dev/null
expect "the default choice" 0 "$window"
[[ $(find "$root/folder/shots" -name 'page-*.png' | wc -l) -eq 58 ]] ||
  fail "the viewing after the window was passed over did not show its 58 pages"
echo "missing_library_test: a module without its library is passed over or refused, naming its package"
