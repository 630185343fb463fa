// Whole runs of programs as processes, the way a user runs them, for the benchmarks that compare
// a run of kelto with a reference run: each costed in processor time (user and system time of
// the whole process, all its threads, from wait4) with the wall time beside it, several kinds
// run in turn, round after round (A B C, B C A, ...), so that a slower spell of the machine falls
// on all of them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelto::bench {

// One run: its arguments (the program looked for on PATH), the folder it runs in, its standard
// input (a file of the folder) and the file its standard output goes to (relative to the folder,
// or absolute such as /dev/null). Each run that is compared has an output file of its own:
// truncating another program's output would be counted against the one that truncates it.
struct Run {
  std::vector<std::string> arguments;
  std::filesystem::path folder;
  std::string input;
  std::string output = "/dev/null";
};

struct Cost {
  double cpu_ms = 0;
  double wall_ms = 0;
};

// Starts `run`, its standard input from `input` where that is given; standard error goes to
// /dev/null.
pid_t Spawn(const Run& run, int input = -1);
// Waits for a started run and tells its cost.
Cost WaitFor(pid_t pid, std::chrono::steady_clock::time_point started);
Cost RunOnce(const Run& run);

// The processor time of a running process so far, all its threads, from /proc.
double CpuMilliseconds(pid_t pid);

// The cost of `run` and its peak resident memory, read from the program's own memory at its exit,
// whatever it execs on the way. (The usage that wait4 reports would include the memory of this
// process, which the child shares until its exec.) An empty input or output is inherited.
// `started` is told the program's process id once it runs.
struct Measured {
  Cost cost;
  long peak_kib = 0;
};
Measured MeasureRun(const Run& run, const std::function<void(pid_t)>& started = {});
inline long PeakMemoryKib(const Run& run) {
  return MeasureRun(run).peak_kib;
}

double Median(std::vector<double> values);

// A figure over rounds: its median and the spread (the lowest and highest quarter's bounds).
struct Spread {
  double median = 0;
  double low = 0;   // the first quartile
  double high = 0;  // the third quartile
  size_t count = 0;
};
Spread SpreadOf(std::vector<double> values);

// The costs of each kind of run, round by round: costs[kind][round].
struct Rounds {
  std::vector<std::vector<Cost>> costs;
  size_t count() const { return costs.empty() ? 0 : costs[0].size(); }
  // One figure computed from each round's costs (indexed by kind), over the rounds.
  Spread Of(const std::function<double(const std::vector<Cost>&)>& figure) const;
  Spread CpuOf(size_t kind) const;
};

// Runs every kind once a round, the first of a round in turn, for at least `fewest` rounds and
// at most `most`, and no new round once `budget` has passed.
Rounds RunInTurn(const std::vector<Run>& kinds, size_t fewest, size_t most,
                 std::chrono::duration<double> budget);

// One line of figures: a name, the measured value, its reference, the median ratio over the
// rounds with its spread, and against a goal (none when `goal` is 0) whether it is met.
void PrintRoundsHeader();
void PrintAgainst(const std::string& name, const Spread& measured, const Spread& reference,
                  const Spread& ratio, double goal, const char* unit = "ms");
// A figure with no reference beside it, against a goal for its value (none when 0).
void PrintAlone(const std::string& name, const Spread& value, double goal, const char* unit = "ms");
// A figure that cannot be measured here, and why.
void PrintSkipped(const std::string& name, const std::string& why);

// A folder of its own under the temporary folder, its name `prefix` and six random characters,
// removed with all it holds.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The same `size` bytes in every run, which look random.
std::string ViewedBytes(size_t size);

// Whether a program is on PATH.
bool HaveProgram(const std::string& name);

}  // namespace kelto::bench
