// What a viewing costs in a terminal: a whole viewing of 33,176 bytes in a tmux pane, its page keys
// struck at once after the first page (processor time and peak memory), beside the same viewing
// piped (--display=none, the keys from a file), at 220 × 50 (half blocks), 80 × 24 (Braille) and
// 40 × 24 (the mosaic); and the processor time of a page key in each pane, keys struck one at a
// time. Rounds run in turn, medians with the quartiles. The program's own cost only: tmux's is not
// counted.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/runs.h"

namespace kelto::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kPages = 58;
constexpr int kTimedKeys = 10;  // page keys struck one at a time, each until the program is still

struct Pane {
  int columns;
  int rows;
  const char* what;
};

struct PaneRun {
  Measured measured;
  double page_key_ms = 0;
};

std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Until the program has used no processor time for `quiet` (it waits for a key), at most 10 s.
void UntilStill(pid_t pid, std::chrono::milliseconds quiet) {
  double last = CpuMilliseconds(pid);
  auto still_since = std::chrono::steady_clock::now();
  const auto limit = still_since + 10s;
  while (std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(2ms);
    const double now = CpuMilliseconds(pid);
    if (now != last) {
      last = now;
      still_since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - still_since >= quiet) {
      return;
    }
  }
}

class TerminalBench {
 public:
  explicit TerminalBench(fs::path folder) : folder_(std::move(folder)) {
    socket_ = "kelto-bench-" + std::to_string(getpid());
  }

  int Tmux(const std::string& arguments) const {
    const std::string command =
        "env -u TMUX tmux -L " + socket_ + " -f /dev/null " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  // A whole viewing in a pane: once the first page is shown, either all page keys at once, or
  // the first ones struck one at a time and timed, each once the program is still.
  std::optional<PaneRun> InPane(const Pane& pane, bool timed_keys) const {
    const fs::path cost = folder_ / "pane-cost";
    fs::remove(cost);
    fs::remove(cost.string() + ".pid");
    const std::string command = "exec env -u DISPLAY -u WAYLAND_DISPLAY " RUN_COST_PATH " " +
                                cost.string() +
                                " " KELTO_PROGRAM_PATH " --display=terminal data.bin";
    if (Tmux("new-session -d -x " + std::to_string(pane.columns) + " -y " +
             std::to_string(pane.rows) + " -c " + folder_.string() + " '" + command + "'") != 0) {
      return std::nullopt;
    }
    pid_t pid = 0;
    for (int tries = 0; tries < 1000 && pid == 0; ++tries) {
      if (auto text = ReadWhole(cost.string() + ".pid"); text && !text->empty()) {
        pid = std::stoi(*text);
      } else {
        std::this_thread::sleep_for(5ms);
      }
    }
    PaneRun run;
    if (pid != 0) {
      UntilStill(pid, 300ms);
      const int timed = timed_keys ? kTimedKeys : 0;
      const double before = CpuMilliseconds(pid);
      for (int key = 0; key < timed; ++key) {
        Tmux("send-keys -t 0 Space");
        UntilStill(pid, 80ms);
      }
      if (timed > 0) run.page_key_ms = (CpuMilliseconds(pid) - before) / timed;
      std::string rest = "send-keys -t 0";
      for (int key = timed; key < kPages; ++key) rest += " Space";
      Tmux(rest);
    }
    std::optional<std::string> text;
    for (int tries = 0; tries < 2000 && !(text = ReadWhole(cost)); ++tries) {
      std::this_thread::sleep_for(5ms);
    }
    Tmux("kill-server");
    if (!text) return std::nullopt;
    std::istringstream fields(*text);
    fields >> run.measured.cost.cpu_ms >> run.measured.cost.wall_ms >> run.measured.peak_kib;
    return run;
  }

  Measured Piped() const {
    return MeasureRun(
        {{KELTO_PROGRAM_PATH, "--display=none", "data.bin"}, folder_, "keys", "piped-output"});
  }

 private:
  fs::path folder_;
  std::string socket_;
};

}  // namespace
}  // namespace kelto::bench

int main() {
  using namespace kelto::bench;
  if (!HaveProgram("tmux")) {
    PrintSkipped("terminal viewings in tmux", "tmux is not installed");
    return 0;
  }
  const TemporaryFolder made("kelto-terminal-");
  const fs::path& folder = made.path();
  std::ofstream(folder / "standard.nam");
  std::ofstream(folder / "data.bin", std::ios::binary) << ViewedBytes(58 * 572);
  std::ofstream(folder / "keys", std::ios::binary) << std::string(kPages, 'k');

  const TerminalBench bench(folder);
  // In a UTF-8 locale: exact half blocks, Braille dots, and the mosaic of the smallest pane (the
  // 40-column screen).
  const Pane panes[] = {
      {220, 50, "220x50 (half blocks)"}, {80, 24, "80x24 (Braille)"}, {40, 24, "40x24 (mosaic)"}};
  constexpr int kPanes = static_cast<int>(std::size(panes));
  constexpr int kRounds = 7;
  std::printf("terminal_bench: %d rounds of whole viewings in tmux panes and piped\n", kRounds);
  std::fflush(stdout);
  std::vector<double> pane_cpu[kPanes], pane_peak[kPanes], page_key[kPanes], piped_cpu, piped_peak,
      ratio[kPanes];
  for (int round = 0; round < kRounds; ++round) {
    const Measured piped = bench.Piped();
    piped_cpu.push_back(piped.cost.cpu_ms);
    piped_peak.push_back(static_cast<double>(piped.peak_kib));
    for (int which = 0; which < 2 * kPanes; ++which) {
      const int pane = (which + round) % kPanes;
      const bool timed_keys = which >= kPanes;
      const std::optional<PaneRun> run = bench.InPane(panes[pane], timed_keys);
      if (!run) {
        PrintSkipped("terminal viewings in tmux", "the viewing in tmux did not end");
        return 0;
      }
      if (timed_keys) {
        page_key[pane].push_back(run->page_key_ms);
      } else {
        pane_cpu[pane].push_back(run->measured.cost.cpu_ms);
        pane_peak[pane].push_back(static_cast<double>(run->measured.peak_kib));
        ratio[pane].push_back(run->measured.cost.cpu_ms / piped.cost.cpu_ms);
      }
    }
  }
  PrintRoundsHeader();
  for (int pane = 0; pane < kPanes; ++pane) {
    const std::string name = std::string("tmux ") + panes[pane].what;
    PrintAgainst(name + ": viewing vs piped", SpreadOf(pane_cpu[pane]), SpreadOf(piped_cpu),
                 SpreadOf(ratio[pane]), pane == 0 ? 3.0 : 0);
    PrintAlone(name + ": peak memory", SpreadOf(pane_peak[pane]), pane == 0 ? 3072 : 0, "KiB");
    PrintAlone(name + ": a page key", SpreadOf(page_key[pane]), pane == 2 ? 2.0 : 0);
  }
  PrintAlone("piped viewing: peak memory", SpreadOf(piped_peak), 0, "KiB");
  return 0;
}
