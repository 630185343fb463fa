// Whole runs of the program as processes, the way a user runs them, each beside a reference run
// in the same loop: a viewing of 33,176 bytes (58 pages) with standard input and output
// redirected and --display=none beside `xxd -b` of the same file; a viewing whose name is empty
// (the start, the prompt, "End of File!!" and the end, no page) beside the same `xxd -b`;
// `kelto --version` beside /bin/true.
// Each pair runs the two in turn (A B, B A, ...), each with its own output file, so that a
// slower spell of the machine falls on both; each figure is the median of the pairs, in
// processor time (user and system time of the whole process, all its threads, from wait4) with
// the wall time beside it. Then the time from the end of exec until the signals are blocked,
// the peak memory beside xxd's, and the processor time of ten seconds of waiting at the name
// prompt and at a page prompt.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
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

#include "bench/figures.h"
#include "bench/runs.h"

extern char** environ;

namespace kelto::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kPages = 58;
constexpr size_t kFileSize = 58 * 572;  // 33,176 bytes
constexpr int kPairs = 41;
constexpr auto kIdleWait = std::chrono::seconds(10);

// A folder with the companion file, the file to view and the keys of a whole viewing.
class Folder {
 public:
  Folder() {
    std::ofstream(path() / "standard.nam");
    std::ofstream(path() / "data.bin", std::ios::binary) << ViewedBytes(kFileSize);
    std::ofstream(path() / "keys", std::ios::binary) << "data.bin\r" << std::string(kPages, 'k');
    std::ofstream(path() / "empty-name", std::ios::binary) << "\r";
  }
  const fs::path& path() const { return made_.path(); }

 private:
  TemporaryFolder made_{"kelto-bench-"};
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// The argv form of `strings`, which must outlive it.
std::vector<char*> Argv(std::vector<std::string>& strings) {
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs `arguments` in the folder with standard input from `input` (a file) or `input_fd`, and
// standard output into the file `output` of the folder.
pid_t Spawn(const std::vector<std::string>& arguments, int input_fd, const std::string& input,
            const std::string& output = "output") {
  const fs::path folder = TheFolder().path();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input_fd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, (folder / input).c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, (folder / output).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv = Argv(copies);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + arguments[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// In a forked child: standard input from the folder's file `input`, standard output into its
// file "output", and the folder as the working directory.
void EnterTheFolder(const fs::path& folder, const std::string& input) {
  const int in = open((folder / input).c_str(), O_RDONLY);
  const int out = open((folder / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || chdir(folder.c_str()) != 0) {
    _exit(127);
  }
}

// In a forked child: runs `arguments`, looked for on PATH.
[[noreturn]] void Become(const std::vector<std::string>& arguments) {
  std::vector<std::string> copies = arguments;
  execvp(copies[0].c_str(), Argv(copies).data());
  _exit(127);
}

// From the end of the program's exec (its first instruction, or its loader's) until it blocks
// SIGINT, and from its execve call, in processor time, and the wall time between the two
// stops. The child stops only there: a seccomp filter hands this tracer its execve and its
// rt_sigprocmask calls alone, and its processor time is read while it is stopped.
struct BlockTimes {
  double from_exec_end_cpu_ms = 0;
  double from_execve_cpu_ms = 0;
  double from_exec_end_wall_ms = 0;
};

std::optional<BlockTimes> TimeUntilSignalsBlocked(const std::vector<std::string>& arguments,
                                                  const std::string& input) {
  const fs::path folder = TheFolder().path();
  const pid_t pid = fork();
  if (pid == 0) {
    EnterTheFolder(folder, input);
    raise(SIGSTOP);  // until the tracer is attached
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_execve, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigprocmask, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
      _exit(127);
    }
    Become(arguments);
  }
  int status = 0;
  waitpid(pid, &status, WUNTRACED);
  ptrace(PTRACE_SEIZE, pid, nullptr,
         reinterpret_cast<void*>(PTRACE_O_TRACESECCOMP | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL));
  kill(pid, SIGCONT);
  std::optional<double> at_execve, at_exec_end, at_block;
  std::chrono::steady_clock::time_point exec_end_seen, block_seen;
  while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    const auto now = std::chrono::steady_clock::now();
    const int event = status >> 16;
    if (event == PTRACE_EVENT_SECCOMP) {
      __ptrace_syscall_info info{};
      ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info);
      const uint64_t number = info.seccomp.nr;
      if (number == SYS_execve && !at_execve) {
        at_execve = CpuMilliseconds(pid);
      } else if (number == SYS_rt_sigprocmask && at_exec_end && !at_block &&
                 info.seccomp.args[0] == SIG_BLOCK && info.seccomp.args[1] != 0) {
        errno = 0;
        const long first_word =
            ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void*>(info.seccomp.args[1]), nullptr);
        if (errno == 0 && (first_word & (1L << (SIGINT - 1))) != 0) {
          at_block = CpuMilliseconds(pid);
          block_seen = now;
        }
      }
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    } else if (event == PTRACE_EVENT_EXEC) {
      at_exec_end = CpuMilliseconds(pid);
      exec_end_seen = now;
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    } else {
      const int signal = WSTOPSIG(status);
      ptrace(PTRACE_CONT, pid, nullptr,
             reinterpret_cast<void*>(static_cast<long>(signal == SIGCONT ? 0 : signal)));
    }
  }
  if (!at_execve || !at_exec_end || !at_block) return std::nullopt;
  return BlockTimes{*at_block - *at_exec_end, *at_block - *at_execve,
                    std::chrono::duration<double, std::milli>(block_seen - exec_end_seen).count()};
}

// A whole run that is compared, with its standard input and an output file of its own:
// truncating another program's output would be counted against the one that truncates it.
struct WholeRun {
  std::vector<std::string> arguments;
  std::string input;
  std::string output;
};
const WholeRun kXxd{{"xxd", "-b", "data.bin"}, "keys", "xxd-output"};
const WholeRun kViewing{{KELTO_PROGRAM_PATH, "--display=none"}, "keys", "viewing-output"};
const WholeRun kEmptyNameViewing{
    {KELTO_PROGRAM_PATH, "--display=none"}, "empty-name", "empty-name-output"};
const WholeRun kVersion{{KELTO_PROGRAM_PATH, "--version"}, "keys", "version-output"};
const WholeRun kTrue{{"/bin/true"}, "keys", "true-output"};

Cost RunWhole(const WholeRun& run) {
  const auto started = std::chrono::steady_clock::now();
  return WaitFor(Spawn(run.arguments, -1, run.input, run.output), started);
}

// The pairs of runs, each first in turn; the medians of each's costs and of the ratios of the
// pairs, as counters. The iteration's time is the second's wall time.
void RunPairs(benchmark::State& state, const WholeRun& first, const WholeRun& second) {
  const WholeRun* runs[] = {&first, &second};
  std::vector<double> cpu[2], wall[2], cpu_ratios, wall_ratios;
  int iteration = 0;
  for (auto _ : state) {
    Cost costs[2];
    for (int k = 0; k < 2; ++k) {
      const int which = (iteration + k) % 2;
      costs[which] = RunWhole(*runs[which]);
    }
    for (int which = 0; which < 2; ++which) {
      cpu[which].push_back(costs[which].cpu_ms);
      wall[which].push_back(costs[which].wall_ms);
    }
    cpu_ratios.push_back(costs[1].cpu_ms / std::max(costs[0].cpu_ms, 1e-3));
    wall_ratios.push_back(costs[1].wall_ms / costs[0].wall_ms);
    state.SetIterationTime(costs[1].wall_ms / 1e3);
    ++iteration;
  }
  state.counters["first_cpu_ms"] = Median(cpu[0]);
  state.counters["second_cpu_ms"] = Median(cpu[1]);
  state.counters["first_wall_ms"] = Median(wall[0]);
  state.counters["second_wall_ms"] = Median(wall[1]);
  state.counters["cpu_ratio"] = Median(cpu_ratios);
  state.counters["wall_ratio"] = Median(wall_ratios);
}

// `xxd -b` and the viewing, and the peak memory of each.
void BM_ViewingBesideXxd(benchmark::State& state) {
  RunPairs(state, kXxd, kViewing);
  const fs::path& folder = TheFolder().path();
  state.counters["xxd_peak_kib"] =
      static_cast<double>(PeakMemoryKib({kXxd.arguments, folder, kXxd.input, "output"}));
  state.counters["viewing_peak_kib"] =
      static_cast<double>(PeakMemoryKib({kViewing.arguments, folder, kViewing.input, "output"}));
}

void BM_EmptyNameBesideXxd(benchmark::State& state) {
  RunPairs(state, kXxd, kEmptyNameViewing);
}

void BM_VersionBesideTrue(benchmark::State& state) {
  RunPairs(state, kTrue, kVersion);
}

void BM_TimeUntilSignalsBlocked(benchmark::State& state) {
  std::vector<double> from_exec_end, from_execve, wall;
  for (auto _ : state) {
    const std::optional<BlockTimes> times =
        TimeUntilSignalsBlocked(kViewing.arguments, kViewing.input);
    if (!times) {
      state.SkipWithError("the program never blocked SIGINT");
      return;
    }
    from_exec_end.push_back(times->from_exec_end_cpu_ms);
    from_execve.push_back(times->from_execve_cpu_ms);
    wall.push_back(times->from_exec_end_wall_ms);
    state.SetIterationTime(times->from_exec_end_cpu_ms / 1e3);
  }
  state.counters["cpu_ms"] = Median(from_exec_end);
  state.counters["from_execve_cpu_ms"] = Median(from_execve);
  state.counters["wall_ms"] = Median(wall);
}

// Processor time of the program while it waits ten seconds for input that does not come.
void Idle(benchmark::State& state, const std::string& typed, const std::string& waiting_for) {
  for (auto _ : state) {
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = Spawn({KELTO_PROGRAM_PATH, "--display=none"}, input[0], "");
    close(input[0]);
    if (!typed.empty() && write(input[1], typed.data(), typed.size()) < 0) {
      throw std::runtime_error("write failed");
    }
    // Until the prompt is out: the program flushes its output before it waits.
    for (;;) {
      std::ifstream output(TheFolder().path() / "output", std::ios::binary);
      const std::string text(std::istreambuf_iterator<char>(output), {});
      if (text.find(waiting_for) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double before = CpuMilliseconds(pid);
    std::this_thread::sleep_for(kIdleWait);
    const double after = CpuMilliseconds(pid);
    close(input[1]);  // the input's end ends the program
    (void)WaitFor(pid, started);
    state.SetIterationTime(std::chrono::duration<double>(kIdleWait).count());
    state.counters["cpu_ms"] = after - before;
  }
}

void BM_IdleAtNamePrompt(benchmark::State& state) {
  Idle(state, "", "Enter File Name: ");
}
void BM_IdleAtPagePrompt(benchmark::State& state) {
  Idle(state, "data.bin\r", "Press any key to Continue: ");
}

void Register() {
  for (auto* benchmark :
       {benchmark::RegisterBenchmark("BM_ViewingBesideXxd", BM_ViewingBesideXxd),
        benchmark::RegisterBenchmark("BM_EmptyNameBesideXxd", BM_EmptyNameBesideXxd),
        benchmark::RegisterBenchmark("BM_VersionBesideTrue", BM_VersionBesideTrue),
        benchmark::RegisterBenchmark("BM_TimeUntilSignalsBlocked", BM_TimeUntilSignalsBlocked)}) {
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPairs);
  }
  for (auto* benchmark :
       {benchmark::RegisterBenchmark("BM_IdleAtNamePrompt", BM_IdleAtNamePrompt),
        benchmark::RegisterBenchmark("BM_IdleAtPagePrompt", BM_IdleAtPagePrompt)}) {
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
  }
}

// A figure of pairs run in turn: the medians in processor time and the median of the pairs'
// ratios, then the same in wall time.
void PrintPairs(const std::string& figure, const FigureReporter::Result& result, double done_at,
                double goal) {
  const auto& counters = result.counters;
  PrintRatio(figure + ", processor (ms)", counters.at("second_cpu_ms"), counters.at("first_cpu_ms"),
             counters.at("cpu_ratio"), done_at, goal);
  PrintRatio(figure + ", wall (ms)", counters.at("second_wall_ms"), counters.at("first_wall_ms"),
             counters.at("wall_ratio"), 0, 0);
}

}  // namespace
}  // namespace kelto::bench

int main(int argc, char** argv) {
  using namespace kelto::bench;
  benchmark::Initialize(&argc, argv);
  Register();
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintHeader();
  if (const auto* viewing = reporter.Find("BM_ViewingBesideXxd")) {
    PrintPairs("whole viewing vs xxd -b", *viewing, 1.2, 1.0);
    const auto& counters = viewing->counters;
    PrintFigure("peak memory vs xxd -b (KiB)", counters.at("viewing_peak_kib"),
                counters.at("xxd_peak_kib"), "KiB", false, 1024, 512);
  }
  if (const auto* empty = reporter.Find("BM_EmptyNameBesideXxd")) {
    PrintPairs("empty name vs xxd -b", *empty, 0.45, 0.35);
  }
  if (const auto* version = reporter.Find("BM_VersionBesideTrue")) {
    PrintPairs("kelto --version vs /bin/true", *version, 1.2, 1.1);
  }
  if (const auto* blocked = reporter.Find("BM_TimeUntilSignalsBlocked")) {
    const auto& counters = blocked->counters;
    PrintFigure("exec's end to signals blocked, processor (ms)", counters.at("cpu_ms"), 0, "ms",
                false, 0.3, 0.3);
    PrintFigure("  the same from the execve call (ms)", counters.at("from_execve_cpu_ms"), 0, "ms",
                false, 0, 0);
    PrintFigure("  the same in wall time (ms)", counters.at("wall_ms"), 0, "ms", false, 0, 0);
  }
  if (const auto* name_idle = reporter.Find("BM_IdleAtNamePrompt")) {
    PrintFigure("CPU in 10 s at the name prompt (ms)", name_idle->counters.at("cpu_ms"), 0, "ms",
                false, 20, 20);
  }
  if (const auto* page_idle = reporter.Find("BM_IdleAtPagePrompt")) {
    PrintFigure("CPU in 10 s at a page prompt (ms)", page_idle->counters.at("cpu_ms"), 0, "ms",
                false, 20, 20);
  }
  benchmark::Shutdown();
  return 0;
}
