// The real program on a pseudo-terminal of the test's own, as a job of a small shell: the
// terminal answers the program's queries with whatever the test chooses (at the speed it
// chooses), tells the pixel size it is given, and its modes and everything written to it can be
// read at any moment. The shell reports each change of the job: stopped, continued, ended.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/program_run.h"

namespace kelto::testing {

// A query the program may send, and what the terminal answers to it.
struct TerminalReply {
  std::string query;
  std::string answer;
};

// What a terminal that knows nothing of pictures answers: its device attributes.
inline const TerminalReply kPlainAttributes{"\x1B[c", "\x1B[?62;22c"};

struct PtyOptions {
  std::vector<std::string> arguments = {};
  std::vector<std::string> environment = {};  // NAME=value added to a minimal environment
  int columns = 100;
  int rows = 30;
  int width_pixels = 0;  // as TIOCGWINSZ tells them
  int height_pixels = 0;
  // Each query's first reply that matches is sent; the device attributes always have one.
  std::vector<TerminalReply> replies = {kPlainAttributes};
  // Between two bytes of an answer.
  std::chrono::milliseconds byte_gap{0};
  // The program's limits (0: as inherited): its address space, the size of the files it
  // writes (-1: as inherited, 0 as `ulimit -f 0`).
  long long address_space_limit = 0;
  long long file_size_limit = -1;
  // Standard input and output: the terminal (true), or /dev/null and the errors' file.
  bool streams_on_terminal = true;
  // Standard error: the terminal, or a file of its own (Errors()).
  bool errors_on_terminal = false;
};

class PtyProgram {
 public:
  PtyProgram(const std::filesystem::path& folder, const PtyOptions& options);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Keys typed at the terminal, all at once.
  void Type(const std::string& bytes);
  // Everything written to the terminal so far.
  std::string Shown() const;
  // Waits (at most `limit`) until what was written after `from` holds `text`.
  bool AwaitShown(const std::string& text, size_t from = 0,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
  // The terminal's modes now, and as they were before the program started.
  termios Modes() const;
  const termios& modes_before() const { return modes_before_; }
  void Signal(int signal) const;
  // The next change of the job as the shell saw it (a wait status), for at most `limit`; -1
  // when none came.
  int AwaitChange(std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Waits for the end and returns the exit code (128 + a signal that ended it).
  int AwaitEnd();
  // What was written to standard error.
  std::string Errors() const;
  // The peak resident memory of the program so far, in KiB (its VmHWM), or -1.
  long PeakResidentKib() const;
  pid_t pid() const { return pid_; }

 private:
  void Serve();

  TemporaryDirectory own_;
  PtyOptions options_;
  int master_ = -1;
  int slave_ = -1;    // kept open, so that the modes can be read after the end
  int changes_ = -1;  // the shell's reports
  pid_t shell_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios modes_before_{};
  mutable std::mutex mutex_;
  std::string shown_;
  std::vector<size_t> searched_;  // how far each reply's query was looked for
  bool stop_ = false;
  std::thread server_;
};

// Whether the bytes leave the terminal on its normal screen: the last switch to the alternate
// screen was followed by the switch back.
bool LeftOnNormalScreen(const std::string& shown);
// Whether the modes are the same as far as a program sets them.
bool SameModes(const termios& a, const termios& b);

}  // namespace kelto::testing
