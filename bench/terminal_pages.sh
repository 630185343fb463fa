#!/usr/bin/env bash
# Bytes written per page key and the time from the key to the page's last byte, in the
# terminals of Debian 12 under a private X server (xterm with sixels at two sizes and without
# them at 80 x 24, in Braille patterns; kitty on Mesa's software renderer, mlterm and konsole
# when installed) and in tmux (Braille patterns at 80 x 24, half blocks at 220 x 50), and GNU
# screen inside tmux at 80 x 24. The program runs under script(1), which logs every byte
# it writes and every key it reads with their times. A measurement, not a test: the figures belong to the machine.
#   bench/terminal_pages.sh [BUILD_DIR]     (default: build; KEEP_LOGS=1 keeps the logs)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
[[ -x $build/kelto ]] || { echo "no $build/kelto: build it first" >&2; exit 1; }
# Page keys measured; one more is struck, whose page ends the last one's measure.
keys=10

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  if [[ -n ${KEEP_LOGS:-} ]]; then
    echo "The logs of script(1) are in $work."
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset -r 3>"$work/display" \
  >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

# Until a file stops growing for a while: the page has been written.
settle() {
  local file=$1 quiet=$2 last=-1 size
  for _ in $(seq 600); do
    size=$(stat -c %s "$file" 2>/dev/null || echo 0)
    if [[ $size == "$last" && $size != 0 ]]; then return; fi
    last=$size
    sleep "$quiet"
  done
}

# Per page key: the bytes written after it, and the time from it to the last of them.
report() {
  local name=$1 timing=$2
  awk -v name="$name" -v keys="$keys" '
    { t += $2 }
    $1 == "I" && $3 == 1 && pressed < keys { close_key(); start = t; last = t; bytes = 0; open = 1;
                                             ++pressed; next }
    $1 == "I" { close_key() }
    $1 == "O" && open { bytes += $3; last = t }
    function close_key() {
      if (!open) return
      open = 0; n++; total += bytes; time += last - start
      if (bytes > most) most = bytes
      if (last - start > slowest) slowest = last - start
    }
    END {
      close_key()
      if (n == 0) { printf "%-28s no page keys seen\n", name; exit }
      printf "%-28s %7.1f KB a page key (most %.1f), %6.1f ms to the last byte (most %.1f)\n",
             name, total / n / 1024, most / 1024, time / n * 1000, slowest * 1000
    }' "$timing"
}

run_dir() {
  local dir
  dir=$(mktemp -d "$work/run-XXXX")
  : >"$dir/standard.nam"
  head -c $((58 * 572)) /dev/urandom >"$dir/data.bin"
  echo "$dir"
}

# The program as a shell without a graphical display starts it, telling its process id, so that
# it can be ended at the end and script(1) writes its whole log.
kelto_command() {
  echo "echo \$\$ > kelto.pid; exec env -u DISPLAY $build/kelto data.bin"
}
end_kelto() {
  local dir=$1
  kill -TERM "$(cat "$dir/kelto.pid")" 2>/dev/null || true
  for _ in $(seq 100); do [[ -s $dir/timing.log ]] && break; sleep 0.1; done
}

# The program under script(1) in a shell of the terminal's; keys through XTEST.
x_terminal() {
  local name=$1 quiet=$2
  shift 2
  local dir
  dir=$(run_dir)
  local command="script -q -f -B io.log -T timing.log -c '$(kelto_command)'"
  (cd "$dir" && exec env -u WAYLAND_DISPLAY "$@" sh -c "$command" >/dev/null 2>&1) &
  local pid=$!
  local window=
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
    [[ -n $window ]] && break
    sleep 0.1
  done
  if [[ -z $window ]]; then
    echo "$name: no window"
    kill "$pid" 2>/dev/null || true
    return
  fi
  xdotool windowfocus --sync "$window"
  for _ in $(seq 600); do grep -q Continue "$dir/io.log" 2>/dev/null && break; sleep 0.1; done
  settle "$dir/io.log" "$quiet"
  for _ in $(seq $((keys + 1))); do
    xdotool key space
    sleep "$quiet"
    settle "$dir/io.log" "$quiet"
  done
  end_kelto "$dir"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  report "$name" "$dir/timing.log"
}

# In a tmux pane; with "screen", inside GNU screen in it (script(1) inside screen, so that
# what the program writes is measured, not what screen passes on).
tmux_pane() {
  local name=$1 columns=$2 rows=$3 within=${4:-}
  local dir socket=kelto-measure-$$
  dir=$(run_dir)
  local command="script -q -f -B io.log -T timing.log -c '$(kelto_command)'"
  if [[ $within == screen ]]; then
    # Its session ends with the pane, rather than staying detached.
    mkdir -m 700 "$dir/screens"
    echo 'autodetach off' >"$dir/screenrc"
    command="SCREENDIR=$dir/screens screen -c $dir/screenrc -q sh -c \"$command\""
  fi
  tmux -L "$socket" -f /dev/null new-session -d -x "$columns" -y "$rows" -c "$dir" "$command"
  for _ in $(seq 600); do grep -q Continue "$dir/io.log" 2>/dev/null && break; sleep 0.1; done
  settle "$dir/io.log" 0.2
  for _ in $(seq $((keys + 1))); do
    tmux -L "$socket" send-keys -t 0 Space
    sleep 0.2
    settle "$dir/io.log" 0.2
  done
  end_kelto "$dir"
  tmux -L "$socket" kill-server 2>/dev/null || true
  report "$name" "$dir/timing.log"
}

vt340=(-ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256')
x_terminal "xterm 100x30 (6x13)" 0.3 xterm "${vt340[@]}" -geometry 100x30+0+0 -e
x_terminal "xterm 150x52 (10x20)" 0.3 xterm "${vt340[@]}" -geometry 150x52+0+0 -fn 10x20 -e
x_terminal "kitty 100x30 (software GL)" 1 env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE \
  -o initial_window_width=100c -o initial_window_height=30c -o font_size=10 \
  -o shell_integration=disabled -o enable_audio_bell=no -o remember_window_size=no \
  -o window_padding_width=0
if command -v mlterm >/dev/null; then
  x_terminal "mlterm 100x30" 0.5 mlterm -g 100x30+0+0 -e
fi
if command -v konsole >/dev/null; then
  x_terminal "konsole 100x30" 0.5 konsole --nofork --hide-menubar --hide-tabbar \
    -p TerminalColumns=100 -p TerminalRows=30 -e
fi
x_terminal "xterm 80x24 (Braille)" 0.3 xterm -geometry 80x24+0+0 -e
tmux_pane "tmux 80x24 (Braille)" 80 24
tmux_pane "tmux 220x50 (half blocks)" 220 50
tmux_pane "screen 80x24 (Braille, 256)" 80 24 screen
