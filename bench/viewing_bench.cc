// A whole viewing as a process, the way a user runs it: 33,176 bytes (58 pages) with standard
// input and output redirected and --display=none, beside `xxd -b` of the same file, the two run
// in turn in the same loop; the same viewing with --screenshots; the peak memory of both; and the
// processor time the program spends in ten seconds of waiting at the name prompt and at a page
// prompt.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/figures.h"

extern char** environ;

namespace kelto::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kPages = 58;
constexpr size_t kFileSize = 58 * 572;  // 33,176 bytes
constexpr auto kIdleWait = std::chrono::seconds(10);

// A folder with the companion file, the file to view and the keys of a whole viewing.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "kelto-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::ofstream(path_ / "standard.nam");
    std::mt19937 random(572);
    std::string bytes(kFileSize, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    std::ofstream(path_ / "data.bin", std::ios::binary) << bytes;
    std::ofstream(path_ / "keys", std::ios::binary) << "data.bin\r" << std::string(kPages, 'k');
    fs::create_directory(path_ / "shots");
  }
  ~Folder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// The processor time of a running process so far, all its threads, from /proc.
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

struct Finished {
  double seconds;
};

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
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + arguments[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

Finished WaitFor(pid_t pid, std::chrono::steady_clock::time_point started) {
  int status = 0;
  waitpid(pid, &status, 0);
  const auto ended = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(ended - started).count()};
}

// The peak resident memory of a run of `arguments`, read from the program's own memory at its
// exit. (The usage that wait4 reports would include the memory of this process, which the
// child shares until its exec.)
long PeakMemoryKib(const std::vector<std::string>& arguments, const std::string& input) {
  const fs::path folder = TheFolder().path();
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open((folder / input).c_str(), O_RDONLY);
    const int out = open((folder / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || chdir(folder.c_str()) != 0) {
      _exit(127);
    }
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  long peak = 0;
  int status = 0;
  waitpid(pid, &status, 0);  // stopped at its exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    int pass_on = 0;
    if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::ifstream memory("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(memory, line);) {
        if (line.starts_with("VmHWM:")) peak = std::stol(line.substr(6));
      }
    } else {
      pass_on = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass_on)));
  }
  return peak;
}

// The whole runs that are compared, each with an output file of its own: truncating another
// program's output would be counted against the one that truncates it.
struct WholeRun {
  std::vector<std::string> arguments;
  std::string output;
};
const WholeRun kXxd{{"xxd", "-b", "data.bin"}, "xxd-output"};
const WholeRun kViewing{{KELTO_PROGRAM_PATH, "--display=none"}, "viewing-output"};
const WholeRun kViewingWithScreenshots{
    {KELTO_PROGRAM_PATH, "--display=none", "--screenshots=shots"}, "screenshots-output"};

// Two whole runs one after another in every iteration, each first in turn, so that a slower
// spell of the machine falls on both alike. The iteration's time is the second's; each one's
// mean time is a counter.
void RunInTurn(benchmark::State& state, const WholeRun& first, const WholeRun& second) {
  const WholeRun* runs[] = {&first, &second};
  double seconds[2] = {};
  int iteration = 0;
  for (auto _ : state) {
    double second_seconds = 0;
    for (int k = 0; k < 2; ++k) {
      const int which = (iteration + k) % 2;
      const auto started = std::chrono::steady_clock::now();
      const Finished finished =
          WaitFor(Spawn(runs[which]->arguments, -1, "keys", runs[which]->output), started);
      seconds[which] += finished.seconds;
      if (which == 1) second_seconds = finished.seconds;
    }
    state.SetIterationTime(second_seconds);
    ++iteration;
  }
  state.counters["first_ms"] =
      benchmark::Counter(seconds[0] * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["second_ms"] =
      benchmark::Counter(seconds[1] * 1e3, benchmark::Counter::kAvgIterations);
}

// `xxd -b` and the viewing, and the peak memory of each.
void BM_ViewingBesideXxd(benchmark::State& state) {
  RunInTurn(state, kXxd, kViewing);
  state.counters["xxd_peak_kib"] = static_cast<double>(PeakMemoryKib(kXxd.arguments, "keys"));
  state.counters["viewing_peak_kib"] =
      static_cast<double>(PeakMemoryKib(kViewing.arguments, "keys"));
}

// The viewing, and the viewing with screenshots.
void BM_ScreenshotsBesideViewing(benchmark::State& state) {
  RunInTurn(state, kViewing, kViewingWithScreenshots);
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
        benchmark::RegisterBenchmark("BM_ScreenshotsBesideViewing", BM_ScreenshotsBesideViewing)}) {
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
  }
  for (auto* benchmark :
       {benchmark::RegisterBenchmark("BM_IdleAtNamePrompt", BM_IdleAtNamePrompt),
        benchmark::RegisterBenchmark("BM_IdleAtPagePrompt", BM_IdleAtPagePrompt)}) {
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
  }
}

}  // namespace
}  // namespace kelto::bench

int main(int argc, char** argv) {
  using namespace kelto::bench;
  benchmark::Initialize(&argc, argv);
  Register();
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto* viewing = reporter.Find("BM_ViewingBesideXxd");
  const auto* shots = reporter.Find("BM_ScreenshotsBesideViewing");
  const auto* name_idle = reporter.Find("BM_IdleAtNamePrompt");
  const auto* page_idle = reporter.Find("BM_IdleAtPagePrompt");
  PrintHeader();
  if (viewing != nullptr) {
    const auto& counters = viewing->counters;
    PrintFigure("whole viewing vs xxd -b (ms)", counters.at("second_ms"), counters.at("first_ms"),
                "ms", true, 2.0, 1.5);
    PrintFigure("peak memory vs xxd -b (KiB)", counters.at("viewing_peak_kib"),
                counters.at("xxd_peak_kib"), "KiB", false, 2048, 2048);
  }
  if (shots != nullptr) {
    const auto& counters = shots->counters;
    PrintFigure("screenshots, extra a page (ms)",
                (counters.at("second_ms") - counters.at("first_ms")) / kPages, 0, "ms", false, 2.0,
                1.0);
  }
  if (name_idle != nullptr) {
    PrintFigure("CPU in 10 s at the name prompt (ms)", name_idle->counters.at("cpu_ms"), 0, "ms",
                false, 20, 20);
  }
  if (page_idle != nullptr) {
    PrintFigure("CPU in 10 s at a page prompt (ms)", page_idle->counters.at("cpu_ms"), 0, "ms",
                false, 20, 20);
  }
  benchmark::Shutdown();
  return 0;
}
