/*
 * Starts programs as child processes, costs them from what wait4 reports, and turns the costs into
 * medians and quartiles for printing. RunInTurn calls RunOnce for each kind in each round, which
 * goes through Spawn and WaitFor; the resulting Rounds feed Of, which hands one figure a round to
 * SpreadOf. MeasureRun takes a separate path through fork and ptrace, because peak memory has to
 * be read while the program still has its memory. The printing functions only format a Spread and
 * judge its median against a goal.
 */
#include "bench/runs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

// Spawn passes this on, so a child gets the environment of the benchmark.
extern char** environ;

namespace kelto::bench {
namespace {

namespace fs = std::filesystem;

double Milliseconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// The argv form of `strings`, which must outlive it.
std::vector<char*> Argv(std::vector<std::string>& strings) {
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// Interpolates between the two nearest values; `sorted` must be ascending. For 10, 20, 30, 40 at
// 0.25 the place is 0.75, so the result is 10 * 0.25 + 20 * 0.75 = 17.5.
double Quantile(const std::vector<double>& sorted, double at) {
  if (sorted.empty()) return 0;
  const double place = at * static_cast<double>(sorted.size() - 1);
  const size_t below = static_cast<size_t>(place);
  // Keeps the upper index inside the vector when the place is the last element, as with a single
  // value.
  const size_t above = std::min(below + 1, sorted.size() - 1);
  const double part = place - static_cast<double>(below);
  return sorted[below] * (1 - part) + sorted[above] * part;
}

}  // namespace

pid_t Spawn(const Run& run, int input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, (run.folder / run.input).c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, (run.folder / run.output).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // File actions run in the order they were added. Changing folder last lets a relative
  // `run.folder` in the opens above still resolve against the parent's folder.
  posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
  // argv needs writable strings and `run` is const; the copies must live until posix_spawnp
  // returns.
  std::vector<std::string> copies = run.arguments;
  std::vector<char*> argv = Argv(copies);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + run.arguments[0]);
  return pid;
}

// Reaps the child, so it can be called once for a pid. `started` should be taken before the spawn,
// as RunOnce does, for the wall time to include starting the program.
Cost WaitFor(pid_t pid, std::chrono::steady_clock::time_point started) {
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto ended = std::chrono::steady_clock::now();
  return {Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime),
          std::chrono::duration<double, std::milli>(ended - started).count()};
}

Cost RunOnce(const Run& run) {
  const auto started = std::chrono::steady_clock::now();
  return WaitFor(Spawn(run), started);
}

// Sums the threads listed under /proc. If the process is already gone the listing fails into
// `error`, the loop is empty and the result is 0.
double CpuMilliseconds(pid_t pid) {
  double nanoseconds = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double on_cpu = 0;  // the first field: nanoseconds spent running
    if (schedstat >> on_cpu) nanoseconds += on_cpu;
  }
  return nanoseconds / 1e6;
}

// Forks by hand instead of using Spawn, since the child itself must ask to be traced between the
// fork and the exec.
Measured MeasureRun(const Run& run, const std::function<void(pid_t)>& started) {
  const auto began = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const auto redirect = [&run](const std::string& file, int flags, int to) {
      if (file.empty()) return true;
      // Joining an absolute path to the folder yields that path alone, which is how /dev/null
      // works here.
      const int opened = open((run.folder / file).c_str(), flags, 0644);
      return opened >= 0 && dup2(opened, to) >= 0;
    };
    // Standard error goes with standard output: to the terminal it was inherited from, or away.
    const bool errors_away = !run.output.empty();
    if (!redirect(run.input, O_RDONLY, 0) ||
        !redirect(run.output, O_WRONLY | O_CREAT | O_TRUNC, 1) ||
        (errors_away && !redirect("/dev/null", O_WRONLY, 2)) || chdir(run.folder.c_str()) != 0) {
      // _exit leaves the stdio buffers copied from the parent unflushed, so its pending output is
      // not written twice.
      _exit(127);
    }
    // Makes the exec below stop the child, which gives the parent a point to set its options
    // before the program runs.
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    std::vector<std::string> copies = run.arguments;
    execvp(copies[0].c_str(), Argv(copies).data());
    _exit(127);
  }
  Measured measured;
  int status = 0;
  waitpid(pid, &status, 0);  // stopped at its exec
  // Its own execs (a program that becomes its twin) stop it as events, not as signals.
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC));
  // The child is still stopped here, so the callback finishes before the program's first
  // instruction.
  if (started) started(pid);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  rusage usage{};
  // Each pass handles one stop; the wait that reports the real end leaves the loop with the final
  // usage filled in.
  while (wait4(pid, &status, 0, &usage) == pid && WIFSTOPPED(status)) {
    int pass_on = 0;
    // A ptrace event sits above the 16 bits of the ordinary status: an exit event (6) arrives as
    // 0x6057f, and the shift gives 6.
    const int event = status >> 16;
    if (event == PTRACE_EVENT_EXIT) {
      // At the exit event the process still has its memory map; once it has ended, VmHWM can no
      // longer be read.
      std::ifstream memory("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(memory, line);) {
        if (line.starts_with("VmHWM:")) measured.peak_kib = std::stol(line.substr(6));
      }
    } else if (event == 0) {
      // An ordinary signal is handed on to the program. Events keep 0, as their SIGTRAP was not
      // meant for it.
      pass_on = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass_on)));
  }
  const auto ended = std::chrono::steady_clock::now();
  measured.cost = {Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime),
                   std::chrono::duration<double, std::milli>(ended - began).count()};
  return measured;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return Quantile(values, 0.5);
}

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {Quantile(values, 0.5), Quantile(values, 0.25), Quantile(values, 0.75), values.size()};
}

// Turns costs[kind][round] into one vector per round, so a ratio compares runs made close
// together. The result is the median of the ratios, not the ratio of the medians.
Spread Rounds::Of(const std::function<double(const std::vector<Cost>&)>& figure) const {
  std::vector<double> values;
  for (size_t round = 0; round < count(); ++round) {
    std::vector<Cost> of_round;
    for (const std::vector<Cost>& kind : costs) of_round.push_back(kind[round]);
    values.push_back(figure(of_round));
  }
  return SpreadOf(std::move(values));
}

Spread Rounds::CpuOf(size_t kind) const {
  return Of([kind](const std::vector<Cost>& round) { return round[kind].cpu_ms; });
}

Rounds RunInTurn(const std::vector<Run>& kinds, size_t fewest, size_t most,
                 std::chrono::duration<double> budget) {
  Rounds rounds;
  rounds.costs.resize(kinds.size());
  const auto started = std::chrono::steady_clock::now();
  for (size_t round = 0; round < most; ++round) {
    // The budget counts only after `fewest` rounds and is checked between rounds, so a round once
    // begun is completed.
    if (round >= fewest && std::chrono::steady_clock::now() - started > budget) break;
    std::vector<Cost> costs(kinds.size());
    for (size_t k = 0; k < kinds.size(); ++k) {
      // With three kinds, round 1 runs 1, 2, 0; the cost is still stored under its kind.
      const size_t which = (round + k) % kinds.size();
      costs[which] = RunOnce(kinds[which]);
    }
    for (size_t kind = 0; kind < kinds.size(); ++kind) rounds.costs[kind].push_back(costs[kind]);
  }
  return rounds;
}

void PrintRoundsHeader() {
  std::printf("\n%-50s %12s %12s %22s  %s\n", "figure (median, quartiles over rounds)", "measured",
              "reference", "ratio", "goal");
}

// The verdict rests on the median ratio, not on the two medians printed before it.
void PrintAgainst(const std::string& name, const Spread& measured, const Spread& reference,
                  const Spread& ratio, double goal, const char* unit) {
  char verdict[64] = "";
  if (goal > 0) {
    std::snprintf(verdict, sizeof verdict, "<= %.3gx: %s", goal,
                  ratio.median <= goal ? "met" : "NOT MET");
  }
  std::printf("%-50s %9.4g %-2s %9.4g %-2s %7.3gx (%.3g-%.3g)  %s  [%zu rounds]\n", name.c_str(),
              measured.median, unit, reference.median, unit, ratio.median, ratio.low, ratio.high,
              verdict, ratio.count);
}

void PrintAlone(const std::string& name, const Spread& value, double goal, const char* unit) {
  char verdict[64] = "";
  if (goal > 0) {
    std::snprintf(verdict, sizeof verdict, "<= %.3g %s: %s", goal, unit,
                  value.median <= goal ? "met" : "NOT MET");
  }
  std::printf("%-50s %9.4g %-2s (%.4g-%.4g)  %s  [%zu rounds]\n", name.c_str(), value.median, unit,
              value.low, value.high, verdict, value.count);
}

void PrintSkipped(const std::string& name, const std::string& why) {
  std::printf("%-50s skipped: %s\n", name.c_str(), why.c_str());
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  // mkdtemp overwrites the six X's in place, so the string must be writable.
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // With an error code remove_all reports failure there instead of throwing out of the destructor.
  std::error_code error;
  fs::remove_all(path_, error);
}

std::string ViewedBytes(size_t size) {
  // The fixed seed and the generator's standard sequence give the same bytes each time; the cast
  // keeps the low 8 bits of each number.
  std::mt19937 random(572);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

bool HaveProgram(const std::string& name) {
  const std::string command = "command -v " + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace kelto::bench
