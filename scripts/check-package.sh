#!/usr/bin/env bash
# Checks a Debian package of kelto: the files it installs; Depends holding what the program
# needs and Recommends what its modules add; no maintainer script that calls ldconfig; lintian
# with no error, no warning and no hardening hint; and that the program it holds runs a viewing.
# Usage: scripts/check-package.sh kelto_VERSION_ARCH.deb
set -euo pipefail
deb=$1
fail() {
  echo "check-package: $deb: $*" >&2
  exit 1
}

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
# The modules, and the program that loads them for the static one in bin.
modules=$(grep -E '^\./usr/lib/.*kelto/kelto-[a-z]+\.so$' <<<"$files" || true)
programs=$(grep -E '^\./usr/lib/.*kelto/kelto-with-modules$' <<<"$files" || true)
# With the window: the desktop's entry, the metainfo and the icon.
desktop=()
if grep -q kelto-window.so <<<"$modules"; then
  desktop=(./usr/share/applications/kelto.desktop ./usr/share/metainfo/invalid.kelto.kelto.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/kelto.svg)
  for size in 16 22 24 32 48 64 128 256; do
    desktop+=("./usr/share/icons/hicolor/${size}x${size}/apps/kelto.png")
  done
fi
expected=$(printf '%s\n' ./usr/bin/kelto ./usr/share/doc/kelto/README.md \
  ./usr/share/doc/kelto/changelog.gz ./usr/share/doc/kelto/copyright \
  ./usr/share/doc/kelto/doc/terminal-braille-page-1.png \
  ./usr/share/doc/kelto/doc/terminal-page-1.png ./usr/share/doc/kelto/doc/web-page-1.png \
  ./usr/share/doc/kelto/doc/window-page-1.png \
  ./usr/share/lintian/overrides/kelto ./usr/share/man/man1/kelto.1.gz \
  "${desktop[@]}" $modules $programs $(sed 's/\.so$/.packages/' <<<"$modules") | sort)
[[ $files == "$expected" ]] || fail "holds other files: $files"

# The package names of a field alone, one a line, without their versions.
names() { dpkg-deb -f "$deb" "$1" | sed 's/ *([^)]*)//g; s/ *[,|] */\n/g'; }
depends=$(names Depends)
recommends=$(names Recommends)
grep -qxF libc6 <<<"$depends" || fail "Depends lacks libc6: $depends"
# What the modules need and the program does not.
module_only=(zlib1g)
grep -q kelto-window.so <<<"$modules" && module_only+=(libsdl2-2.0-0 libx11-6)
grep -q kelto-mosaic.so <<<"$modules" && module_only+=(libchafa0)
for package in "${module_only[@]}"; do
  grep -qxF "$package" <<<"$depends" && fail "Depends holds $package, which only a module needs"
  grep -qxF "$package" <<<"$recommends" || fail "Recommends lacks $package: $recommends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# The modules are no shared libraries that others link with: nothing for ldconfig to do.
dpkg-deb -e "$deb" "$root/control"
if grep -ls ldconfig "$root"/control/{preinst,postinst,prerm,postrm}; then
  fail "a maintainer script calls ldconfig"
fi

echo "check-package: lintian $deb"
lintian --display-info "$deb" >"$root/lintian" 2>&1 || true
# Its word on running as root is no finding.
grep -v '^running with root privileges' "$root/lintian" >"$root/findings" || true
if grep -qE '^[EW]: |^I: [^ ]+ (hardening-|unused-override)' "$root/findings"; then
  cat "$root/findings" >&2
  grep -q 'unused-override' "$root/findings" &&
    echo "check-package: an override that is no longer needed goes from doc/lintian-overrides" >&2
  fail "lintian finds errors, warnings or hardening hints"
fi
if [[ -s $root/findings ]]; then
  sed 's/^/check-package: lintian: /' "$root/findings"
else
  echo "check-package: lintian: no error, warning or hint"
fi

dpkg-deb -x "$deb" "$root/unpacked"
mkdir "$root/folder"
: >"$root/folder/standard.nam"
output=$(cd "$root/folder" &&
  printf 'data.bin\r%58s' '' | "$root/unpacked/usr/bin/kelto" --display=none | tr -d '\r')
[[ $output == *"End of File!!" ]] || fail "its program did not view a file to the end: $output"
echo "check-package: $deb installs $(wc -l <<<"$files") files;" \
  "Depends: $(dpkg-deb -f "$deb" Depends); Recommends: $(dpkg-deb -f "$deb" Recommends)"
