#!/usr/bin/env bash
# An install into a temporary DESTDIR holds exactly the program, its modules, the
# manual page and the documents, and the installed program runs whole viewings from there.
# Usage: install_test.sh CMAKE BUILD_DIR LIBDIR VIEWING_TEST [MODULE_FILE]...
set -euo pipefail
cmake=$1 build=$2 libdir=$3 viewing_test=$4
shift 4
modules=("$@")

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() {
  echo "install_test: $*" >&2
  exit 1
}

DESTDIR=$root/stage "$cmake" --install "$build" --prefix /usr >"$root/install.log" ||
  { cat "$root/install.log"; fail "the install failed"; }
stage=$root/stage

expected=(
  usr/bin/kelto
  usr/share/doc/kelto/LICENSE
  usr/share/doc/kelto/README.md
  usr/share/doc/kelto/copyright
  usr/share/doc/kelto/doc/terminal-braille-page-1.png
  usr/share/doc/kelto/doc/terminal-page-1.png
  usr/share/doc/kelto/doc/web-page-1.png
  usr/share/doc/kelto/doc/window-page-1.png
  usr/share/man/man1/kelto.1.gz
)
# With the window: the desktop's entry, what software centres show, and the icon.
if [[ " ${modules[*]} " == *" kelto-window.so "* ]]; then
  expected+=(usr/share/applications/kelto.desktop usr/share/metainfo/invalid.kelto.kelto.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/kelto.svg)
  for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kelto.png")
  done
fi
# Each module with the list of the packages that bring its libraries, and beside them the program
# that loads them.
for module in "${modules[@]}"; do
  expected+=("usr/$libdir/kelto/$module")
  if [[ $module == *.so ]]; then expected+=("usr/$libdir/kelto/${module%.so}.packages"); fi
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$stage" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed files differ from those expected (< expected, > installed)"

# Every picture the installed README shows is where its link points.
for picture in $(grep -o '](doc/[^)]*\.png)' "$stage/usr/share/doc/kelto/README.md" | sed 's/^](//; s/)$//'); do
  [[ -f $stage/usr/share/doc/kelto/$picture ]] || fail "the installed README shows $picture, which is not there"
done
# Each picture of the icon is of the size its folder names.
for picture in "$stage"/usr/share/icons/hicolor/*x*/apps/kelto.png; do
  [[ -f $picture ]] || continue
  size=${picture%/apps/kelto.png}
  size=${size##*/}
  [[ $(file -b "$picture") == "PNG image data, ${size/x/ x },"* ]] ||
    fail "$picture is $(file -b "$picture")"
done

program=$stage/usr/bin/kelto
[[ -x $program ]] || fail "the program is not executable"
# A search path into the build folder would be used on the user's machine too.
if readelf -d "$program" | grep -qE 'R(UN)?PATH'; then fail "the program keeps a search path"; fi
# PNG files are the PNG writer's module's: a viewing without screenshots never loads zlib.
if readelf -d "$program" | grep -qE 'NEEDED.*(libpng|libz)'; then fail "the program needs zlib"; fi

# Without its modules the program refuses --screenshots before it makes anything.
mkdir "$root/alone"
cp "$program" "$root/alone/kelto"
status=0
"$root/alone/kelto" --display=none --screenshots="$root/alone/shots" </dev/null \
  2>"$root/errors" || status=$?
[[ $status -eq 2 && ! -e $root/alone/shots ]] && grep -q 'not installed' "$root/errors" ||
  fail "a program without its PNG writer did not refuse --screenshots: $(cat "$root/errors")"
gzip -dc "$stage/usr/share/man/man1/kelto.1.gz" | grep -q '^\.TH KELTO 1' ||
  fail "the manual page is not the compressed page"

# The installed program finds its modules: a display or a PNG writer whose module it could not
# find would be refused before the screenshot directory is looked at.
for module in "${modules[@]}"; do
  [[ $module == *.so ]] || continue # the program that loads them
  name=${module#kelto-}
  name=${name%.so}
  [[ $name == mosaic ]] && continue # the terminal display's, loaded where a mosaic is shown
  display=$name
  [[ $name == png ]] && display=none
  status=0
  "$program" --display="$display" --screenshots="$stage/usr/bin/kelto" 2>"$root/errors" ||
    status=$?
  [[ $status -eq 2 ]] && grep -q screenshot "$root/errors" ||
    fail "the installed program does not find its $name module: $(cat "$root/errors")"
done

# A whole viewing by the installed program, texts and pictures.
folder=$root/folder
mkdir "$folder"
: >"$folder/standard.nam"
printf 'abc' >"$folder/data.bin"
{ printf 'data.bin\r'; printf 'k%.0s' $(seq 58); } >"$root/input"
(cd "$folder" && "$program" --display=none --screenshots=shots <"$root/input" >"$root/output")
{
  printf 'Hit CTRL + C at any time to Quit!\r\nEnter File Name: data.bin\r\n'
  printf 'Press any key to Continue: \r\n%.0s' $(seq 58)
  printf 'End of File!!\r\n'
} >"$root/expected"
cmp "$root/expected" "$root/output" || fail "the installed program's viewing wrote other texts"
[[ $(find "$folder/shots" -name 'page-*.png' | wc -l) -eq 58 && -f $folder/shots/exit.png ]] ||
  fail "the installed program did not write the 58 pages and the last screen"

# Every end-to-end viewing test, run against the installed program.
KELTO_PROGRAM=$program "$viewing_test" --gtest_brief=1 >"$root/viewing.log" 2>&1 ||
  { cat "$root/viewing.log"; fail "the viewing tests fail with the installed program"; }
echo "install_test: the install holds ${#expected[@]} files and its program runs viewings"
