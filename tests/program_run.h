// Runs the real kelto binary in a folder of its own, with standard input from a byte string
// and standard output captured, for the end-to-end tests.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kelto::testing {

struct ProgramResult {
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
  int exit_code = -1;  // or 128 + the signal that ended it
};

// A temporary directory, removed again with everything in it. Its name is the prefix and six
// random letters or digits.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(const std::string& prefix = "kelto-test-");
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file below the directory and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The names in `folder`, to tell what a run left behind.
std::set<std::string> Names(const std::filesystem::path& folder);

// What a program that has ended left: `output` and `errors` the whole of the two files, and
// its wait status as an exit code.
ProgramResult ResultOf(const std::filesystem::path& output, const std::filesystem::path& errors,
                       int status);

// The path of the program under test, as the build passes it in.
std::filesystem::path ProgramPath();

struct ProgramOptions {
  std::vector<std::string> arguments = {};
  std::vector<std::string> environment = {};  // NAME=value entries added to a minimal environment
  // Standard input: a regular file with these bytes (redirected), unless from_pipe is set.
  bool input_from_pipe = false;
  // The soft stack limit in KiB set for the program (0: as inherited).
  int stack_limit_kib = 0;
  // Standard output on /dev/null, which counts as the console (the output is then empty).
  bool output_to_null = false;
  // Standard output a pipe whose reading end is closed before the program starts.
  bool output_to_closed_pipe = false;
  // Standard input, output and error closed when the program starts (`<&- >&- 2>&-`); the
  // result's output and errors are then empty.
  bool input_closed = false;
  bool output_closed = false;
  bool errors_closed = false;
  // The program to run instead of the one under test (a copy of it elsewhere).
  std::filesystem::path program = {};
  // A command the program is started through, which ends by running the program with its
  // arguments (setpriv, unshare, a shell's exec "$0" "$@").
  std::vector<std::string> wrapper = {};
};

// Runs the program in `directory` with `input` on standard input (a file, so redirected) and
// standard output into a file (redirected too), and waits for it to end.
ProgramResult RunProgram(const std::filesystem::path& directory, const std::string& input,
                         const ProgramOptions& options = {});

// The program started with standard input from a FIFO that the test writes, left running so
// that the test can signal it while it waits. Standard output goes to a file, as with
// RunProgram. The destructor kills a program still running.
class RunningProgram {
 public:
  explicit RunningProgram(const std::filesystem::path& directory,
                          const ProgramOptions& options = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void WriteInput(const std::string& bytes);
  void CloseInput();
  // Waits until standard output holds `text`; false when the program ends first.
  bool AwaitOutput(const std::string& text);
  void Signal(int signal);
  // Waits until the program has taken `signal` (it is no longer pending in /proc), for at most
  // 10 s. The program acts on it right after, on its signal thread.
  void AwaitSignalTaken(int signal);
  // Waits for the program to end.
  ProgramResult Wait();
  int pid() const { return pid_; }

 private:
  TemporaryDirectory streams_;
  int pid_ = -1;
  int input_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

// Waits (at most a minute, for the slow sanitizer builds) until a file is there; false when it
// never comes.
bool AwaitFile(const std::filesystem::path& path);

// The input that answers the prompt with `name` and then strikes `keys` page keys.
std::string NameAndKeys(const std::string& name, int keys);

// The sanitizer settings of the build under test, from this process's environment, so that
// they reach the program too.
void AddSanitizerSettings(std::vector<std::string>& environment);

// The argv or envp form of `strings`, which must outlive it.
std::vector<char*> Pointers(std::vector<std::string>& strings);

}  // namespace kelto::testing
