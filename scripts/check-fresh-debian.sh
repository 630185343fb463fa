#!/usr/bin/env bash
# Tries kelto where a newcomer meets it: a fresh minimal Debian 12 (mmdebstrap --variant=minbase
# bookworm, from the mirror that apt uses here, with git added) gets a clone of the committed
# HEAD and runs scripts/run.sh there (no display, no terminal: the piped path), then the CI
# command, `CI=true bash .ci/run </dev/null`. A second fresh system installs the package built
# there with apt, without its Recommends, views a file with the installed program, tries each
# module without its libraries, removes and purges the package and lists what is left.
#
# Each system runs in namespaces of its own (mount and PID): what it mounts is never seen here,
# and nothing it starts outlives it. The base systems are cached as tarballs in CACHE (default
# ~/.cache/kelto-fresh-debian) for a week; the logs stay in the folder named at the start. Not
# part of scripts/test.sh: it downloads a system and about 1 GB of packages, and takes half an
# hour or more. Needs root, mmdebstrap, unshare and git.
# Usage: sudo scripts/check-fresh-debian.sh [--package DEB] [MIRROR]
#   --package DEB  tries only the package DEB in a fresh system
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
say() { printf '[%02d:%02d] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }
fail() {
  say "FAILED: $*" >&2
  exit 1
}

given_deb=
if [[ ${1:-} == --package ]]; then
  given_deb=$(realpath -- "${2:?--package needs a .deb}")
  shift 2
fi
[[ $(id -u) -eq 0 ]] || fail "run it as root: it makes systems and mounts inside them"
for tool in mmdebstrap unshare git; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install mmdebstrap util-linux git)"
done
# The mirror of bookworm that apt uses here, else Debian's own.
mirror=${1:-$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 2>/dev/null |
  awk '$2 == "bookworm" { print $1; exit }')}
mirror=${mirror:-http://deb.debian.org/debian/}
commit=$(git -C "$top" rev-parse HEAD)

cache=${CACHE:-$HOME/.cache/kelto-fresh-debian}
mkdir -p "$cache"
work=$(mktemp -d "${TMPDIR:-/var/tmp}/kelto-fresh-debian.XXXXXX")
logs=$work/logs
mkdir "$logs"
cleanup() {
  # Nothing is mounted here (the mounts lived in the namespaces), so the systems go as folders.
  if findmnt -rn -o TARGET | grep -q "^$work/"; then
    say "left $work in place: something is still mounted below it"
    return
  fi
  find "$work" -mindepth 1 -maxdepth 1 ! -name logs -exec rm -rf {} +
}
trap cleanup EXIT
if [[ -n $given_deb ]]; then
  say "trying $given_deb on a fresh Debian 12 from $mirror; logs in $logs"
else
  say "trying $commit on a fresh Debian 12 from $mirror; logs in $logs"
  if [[ -n $(git -C "$top" status --porcelain --untracked-files=no) ]]; then
    say "note: the changes not committed are not part of the try"
  fi
fi

# A base system, made once a week, as $tarball: base NAME [PACKAGE...]
base() {
  tarball=$cache/$1.tar
  local log=$logs/mmdebstrap-$1.log
  shift
  [[ -n $(find "$tarball" -mtime -7 2>/dev/null) ]] && return
  say "making the base system $(basename "$tarball") (mmdebstrap, about half a minute)"
  local include=()
  if [[ $# -gt 0 ]]; then include=("--include=$(IFS=,; echo "$*")"); fi
  mmdebstrap --variant=minbase --format=tar "${include[@]}" bookworm "$tarball.new" "$mirror" >"$log" 2>&1 ||
    fail "mmdebstrap failed: $(tail -n 5 "$log")"
  mv "$tarball.new" "$tarball"
}

# A fresh system from a base: unpack TARBALL DIR
unpack() {
  mkdir "$2"
  tar -xf "$1" -C "$2"
  # The name server that this machine uses, so that apt reaches the mirror.
  cp -L /etc/resolv.conf "$2/etc/resolv.conf"
}

# Runs COMMAND in the system at ROOT, in mount and PID namespaces of its own, with /proc, a /dev
# of its own and /dev/shm, without a controlling terminal or standard input, and with a bare
# environment: inside ROOT LOG COMMAND...
inside() {
  local root=$1 log=$2
  shift 2
  # shellcheck disable=SC2016
  unshare --mount --pid --fork --kill-child -- bash -c '
    set -e
    root=$1
    shift
    mount -t proc proc "$root/proc"
    mount -t tmpfs -o mode=0755 dev "$root/dev"
    for node in null zero full random urandom tty; do
      touch "$root/dev/$node"
      mount --bind "/dev/$node" "$root/dev/$node"
    done
    mkdir "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    exec chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root setsid -w "$@"
  ' inside "$root" "$@" </dev/null >"$log" 2>&1
}

# Runs a long step, saying what it does before and a word a minute while it lasts:
# step TITLE ROOT LOG COMMAND...
step() {
  local title=$1 root=$2 log=$3
  shift 3
  say "$title (log: $log)"
  local begin=$SECONDS status=0 waited=0
  inside "$root" "$log" "$@" &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if ((++waited % 60 == 0)); then say "  ... $(tail -n 1 "$log" | tr -d '\r' | cut -c 1-100)"; fi
  done
  wait "$pid" || status=$?
  step_seconds=$((SECONDS - begin))
  say "  done in $((step_seconds / 60)) min $((step_seconds % 60)) s, exit code $status"
  [[ $status -eq 0 ]] || fail "$title: $(tail -n 15 "$log")"
}

# What apt's summary in LOG says it installed, each time it installed something.
apt_summary() {
  grep -E 'newly installed|^Need to get|^After this operation' "$1" | sed 's/^/    /' || true
}

# The first system: a newcomer who cloned.
newcomer() {
  build_root=$work/newcomer
  base bookworm-minbase-git git
  unpack "$tarball" "$build_root"
  git clone --quiet --no-local "$top" "$build_root/root/kelto"
  [[ $(git -C "$build_root/root/kelto" rev-parse HEAD) == "$commit" ]] ||
    fail "the clone holds $(git -C "$build_root/root/kelto" rev-parse HEAD), not $commit"

  step "scripts/run.sh in the fresh system (installs the run set, builds, views the sample)" \
    "$build_root" "$logs/run.log" bash -c 'cd /root/kelto && scripts/run.sh'
  run_seconds=$step_seconds
  say "  what scripts/run.sh installed:"
  apt_summary "$logs/run.log"
  grep -q 'End of File!!' "$logs/run.log" || fail "scripts/run.sh did not view the sample to its end"
  tail -n 1 "$logs/run.log" | sed 's/^/    /'

  step "CI=true bash .ci/run </dev/null in the same system (installs the test set, runs every test)" \
    "$build_root" "$logs/ci.log" env CI=true bash -c 'cd /root/kelto && bash .ci/run </dev/null'
  ci_seconds=$step_seconds
  say "  what .ci/run installed on top:"
  apt_summary "$logs/ci.log"
  grep -E 'tests passed|^All tests passed' "$logs/ci.log" | sed 's/^/    /'
  grep -E '^check-package: .* installs' "$logs/ci.log" | sed 's/^/    /'
  debs=("$build_root"/root/kelto/build-package/kelto_*.deb)
  [[ -f ${debs[0]} ]] || fail "the CI command left no package in build-package/"
}
if [[ -n $given_deb ]]; then debs=("$given_deb"); else newcomer; fi

# The second system: a machine that installs the package.
package_root=$work/user
base bookworm-minbase
unpack "$tarball" "$package_root"
cp "${debs[0]}" "$package_root/tmp/"
deb=/tmp/$(basename "${debs[0]}")
cat >"$package_root/tmp/try-package.sh" <<EOF
#!/bin/bash
set -euo pipefail
deb=$deb
EOF
cat >>"$package_root/tmp/try-package.sh" <<'EOF'
fail() { echo "FAILED: $*"; exit 1; }
apt-get -q update >/dev/null
echo "== with its Recommends, apt would install:"
apt-get install --assume-no "$deb" 2>&1 | grep -E 'newly installed|^Need to get|^After this' || true
echo "== installing without its Recommends:"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >/tmp/apt.log
grep -E 'newly installed|^Need to get|^After this' /tmp/apt.log || true
dpkg-query -W -f='Depends: ${Depends}\nRecommends: ${Recommends}\n' kelto

echo "== a viewing with the installed program, piped:"
mkdir /tmp/view
cd /tmp/view
: >standard.nam
head -c 3000 /usr/bin/kelto >data.bin
printf 'data.bin\r%58s' '' | kelto 2>/tmp/errors | tr -d '\r' >/tmp/output
tail -n 2 /tmp/output
[[ $(tail -n 1 /tmp/output) == "End of File!!" && ! -s /tmp/errors ]] ||
  fail "the viewing did not end as it should: $(cat /tmp/errors)"

echo "== each module asked for, without its libraries:"
expect_refusal() {
  local package=$1 status=0
  shift
  kelto "$@" </dev/null >/dev/null 2>/tmp/errors || status=$?
  echo "kelto $*: exit code $status: $(cat /tmp/errors)"
  [[ $status -eq 1 && $(wc -l </tmp/errors) -eq 1 ]] && grep -q "the package $package " /tmp/errors ||
    fail "kelto $* was not refused naming $package"
}
expect_refusal libsdl2-2.0-0 --display=window
# A terminal that answers nothing is not used at all: `script` makes such a one.
status=0
script -qec 'stty rows 24 cols 80; exec kelto --display=terminal 2>/tmp/errors' /dev/null \
  </dev/null >/dev/null || status=$?
echo "kelto --display=terminal where the terminal answers nothing: exit code $status: $(cat /tmp/errors)"
[[ $status -eq 2 && $(wc -l </tmp/errors) -eq 1 ]] && grep -q "answered none of its questions" /tmp/errors ||
  fail "a terminal that answers nothing was not refused with one line"
# A terminal that answers (tmux, brought for the check) needs chafa for its mosaic, which it shows
# at 80 x 24 from the start in the C locale (no Braille, no half blocks).
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends tmux >/dev/null
in_tmux() {  # COMMAND: run in an 80 x 24 pane in the C locale; page keys typed until it ends
  rm -f /tmp/status
  tmux -L check -f /dev/null new-session -d -x 80 -y 24 \
    "LC_ALL=C $1; echo \"exit code \$?\" >/tmp/status.new; mv /tmp/status.new /tmp/status"
  for _ in $(seq 1 300); do
    [[ -e /tmp/status ]] && break
    tmux -L check send-keys -t 0 Enter 2>/dev/null || true
    sleep 0.1
  done
  tmux -L check kill-server 2>/dev/null || true
  cat /tmp/status 2>/dev/null || echo "exit code: none, still running"
}
echo "kelto --display=terminal in 80 x 24 in tmux: $(in_tmux 'kelto --display=terminal 2>/tmp/errors'):" \
  "$(cat /tmp/errors)"
grep -q '^exit code 1$' /tmp/status && [[ $(wc -l </tmp/errors) -eq 1 ]] &&
  grep -q "the package libchafa0 " /tmp/errors ||
  fail "kelto --display=terminal was not refused naming libchafa0"
# The PNG writer needs zlib alone, which every system has: its pictures are written.
printf 'data.bin\r%58s' '' | kelto --display=none --screenshots=shots >/dev/null 2>/tmp/errors ||
  fail "--screenshots failed: $(cat /tmp/errors)"
[[ -s shots/page-01.png ]] || fail "--screenshots wrote no page-01.png"

echo "== the default choice passes over them:"
status=0
printf 'data.bin\r%58s' '' | DISPLAY=:0 kelto >/dev/null 2>/tmp/errors || status=$?
echo "with DISPLAY set and the console on standard output: exit code $status: $(cat /tmp/errors)"
[[ $status -eq 0 && $(wc -l </tmp/errors) -eq 1 ]] && grep -q 'the package libsdl2-2.0-0 ' /tmp/errors ||
  fail "the window was not passed over with one line"
echo "in a terminal (tmux): $(in_tmux 'kelto data.bin 2>/tmp/errors'): $(cat /tmp/errors)"
grep -q '^exit code 0$' /tmp/status && grep -q 'the package libchafa0 ' /tmp/errors ||
  fail "the terminal was not passed over with one line"

cd /
echo "== apt-get remove kelto:"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q kelto >/tmp/apt.log
grep -E 'to remove|disk space will be freed' /tmp/apt.log || true
echo "dpkg -l kelto: $(dpkg -l kelto 2>&1 | tail -n 1)"
! dpkg-query -W kelto >/dev/null 2>&1 || fail "dpkg still knows kelto: $(dpkg -l kelto | tail -n 1)"
echo "== dpkg --purge kelto:"
dpkg --purge kelto 2>&1 | tail -n 1
left=$(find /usr /etc /var -name '*kelto*' 2>/dev/null | grep -v '^/var/cache/apt/' || true)
echo "files named kelto left in /usr, /etc, /var: ${left:-none}"
[[ -z $left ]] || fail "files are left"
EOF
step "installing the package in a second fresh system, viewing, removing and purging it" \
  "$package_root" "$logs/package.log" bash /tmp/try-package.sh
sed 's/^/    /' "$logs/package.log"

if [[ -n $given_deb ]]; then
  say "passed"
else
  say "passed: scripts/run.sh $((run_seconds / 60)) min $((run_seconds % 60)) s," \
    ".ci/run $((ci_seconds / 60)) min $((ci_seconds % 60)) s, in all $(((SECONDS - started) / 60)) min"
fi
