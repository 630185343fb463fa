#!/usr/bin/env bash
# Checks a Debian package of kelto: the files it installs, its Depends line, and that the program
# it holds runs a viewing.
# Usage: scripts/check-package.sh kelto_VERSION_ARCH.deb
set -euo pipefail
deb=$1
fail() {
  echo "check-package: $deb: $*" >&2
  exit 1
}

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
# The modules, and the program that loads them for the static one in bin.
modules=$(grep -E '^\./usr/lib/.*kelto/(kelto-[a-z]+\.so|kelto-with-modules)$' <<<"$files" || true)
expected=$(printf '%s\n' ./usr/bin/kelto ./usr/share/doc/kelto/LICENSE \
  ./usr/share/doc/kelto/README.md ./usr/share/doc/kelto/copyright \
  ./usr/share/man/man1/kelto.1.gz $modules | sort)
[[ $files == "$expected" ]] || fail "holds other files: $files"

depends=$(dpkg-deb -f "$deb" Depends)
needed=(libc6 libstdc++6 libpng16-16)
grep -q kelto-window.so <<<"$modules" && needed+=(libsdl2-2.0-0)
grep -q kelto-terminal.so <<<"$modules" && needed+=(libchafa0)
# The package names alone, one a line, without their versions.
names=$(sed 's/ *([^)]*)//g; s/ *[,|] */\n/g' <<<"$depends")
for package in "${needed[@]}"; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/unpacked"
mkdir "$root/folder"
: >"$root/folder/standard.nam"
output=$(cd "$root/folder" &&
  printf 'data.bin\r%58s' '' | "$root/unpacked/usr/bin/kelto" --display=none | tr -d '\r')
[[ $output == *"End of File!!" ]] || fail "its program did not view a file to the end: $output"
echo "check-package: $deb installs $(wc -l <<<"$files") files; Depends: $depends"
