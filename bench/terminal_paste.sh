#!/usr/bin/env bash
# What a long paste at the name prompt costs in tmux: the processor time of the program (user
# and system, from /proc) and the wall time until every pasted key has reached the line editor,
# and the program's peak memory beside its peak before the paste. Three pastes: MEGABYTES of
# letters in brackets (the program asks for bracketed pastes), the same as if typed (no
# brackets), and 100,000 Esc bytes as if typed. Every key comes in order, so a Ctrl+U and "zz"
# struck after the paste show when the last pasted key was taken. A measurement, not a test:
# the figures belong to the machine.
#   bench/terminal_paste.sh [BUILD_DIR] [MEGABYTES]     (defaults: build, 10)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
megabytes=${2:-10}
[[ -x $build/kelto ]] || { echo "no $build/kelto: build it first" >&2; exit 1; }

work=$(mktemp -d)
# A tmux server of its own for each paste.
runs=0
tmux=()
cleanup() {
  for run in $(seq "$runs"); do
    env -u TMUX tmux -L "kelto-paste-$$-$run" kill-server 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
: >"$work/standard.nam"
head -c $((megabytes * 1000 * 1000)) /dev/zero | tr '\0' 'x' >"$work/letters.txt"
head -c 100000 /dev/zero | tr '\0' '\033' >"$work/escapes.txt"

# The processor time of a process in clock ticks, and its peak memory in kB.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
peak() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }

measure() {
  local name=$1 file=$2 bracketed=$3
  ((++runs))
  tmux=(env -u TMUX tmux -L "kelto-paste-$$-$runs" -f /dev/null)
  rm -f "$work/kelto.pid"
  "${tmux[@]}" new-session -d -x 100 -y 30 -c "$work" \
    "sh -c 'echo \$\$ > kelto.pid; exec env -u DISPLAY $build/kelto'"
  for _ in $(seq 200); do
    "${tmux[@]}" capture-pane -p -t 0 2>/dev/null | grep -q 'Enter File Name:' && break
    sleep 0.05
  done
  local pid before_ticks before_peak start end after_ticks
  pid=$(cat "$work/kelto.pid")
  before_ticks=$(ticks "$pid")
  before_peak=$(peak "$pid")
  start=$(date +%s.%N)
  "${tmux[@]}" load-buffer -b paste "$file"
  "${tmux[@]}" paste-buffer -d -b paste -t 0 $bracketed
  "${tmux[@]}" send-keys -t 0 C-u zz
  until "${tmux[@]}" capture-pane -p -t 0 | grep -q '^Enter File Name: zz$'; do sleep 0.01; done
  end=$(date +%s.%N)
  after_ticks=$(ticks "$pid")
  local hertz
  hertz=$(getconf CLK_TCK)
  awk -v name="$name" -v ticks=$((after_ticks - before_ticks)) -v hz="$hertz" \
    -v start="$start" -v end="$end" -v bytes="$(stat -c %s "$file")" \
    -v peak="$(peak "$pid")" -v idle="$before_peak" 'BEGIN {
      printf "%-28s %6.2f s processor, %6.2f s wall, %5.2f us a byte; peak %d kB (%d kB before)\n",
        name, ticks / hz, end - start, ticks / hz / bytes * 1e6, peak, idle }'
  "${tmux[@]}" send-keys -t 0 C-c
  "${tmux[@]}" kill-server
}

echo "terminal_paste.sh: pastes at the name prompt of $build/kelto, in tmux $(tmux -V | cut -d' ' -f2)"
measure "$megabytes MB in brackets" "$work/letters.txt" -p
measure "$megabytes MB as if typed" "$work/letters.txt" ""
measure "100,000 Esc as if typed" "$work/escapes.txt" ""
