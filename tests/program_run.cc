/*
 * Spawns the program under test and turns what it leaves behind into a ProgramResult. Captured
 * output goes to files in a TemporaryDirectory of its own, so no full pipe can block the child,
 * and the files are read whole. RunProgram does it all in one call; RunningProgram splits it up,
 * spawning in the constructor and reaping in Wait, AwaitOutput or the destructor. Those three
 * share `ended_` and `status_`, because a child can be reaped just once.
 */
#include "tests/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kelto::testing {
namespace {

// The program runs in a session of its own, without the controlling terminal of whoever runs
// the tests, as it would from a service or a script: it never takes that terminal over.
struct SpawnAttributes {
  SpawnAttributes() {
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  posix_spawnattr_t attributes;
};

const SpawnAttributes& Detached() {
  static const SpawnAttributes detached;
  return detached;
}

// A file that is not there reads as an empty string; RunProgram relies on this when a stream is
// closed or sent elsewhere.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

std::vector<std::string> ProgramEnvironment(const ProgramOptions& options) {
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C"};
  AddSanitizerSettings(environment);
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  return environment;
}

}  // namespace

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // Make everything removable again, whatever a test made read-only.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // The iterator enters a folder when it advances, so an unreadable folder gets its permissions
    // back here before its contents are listed.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryDirectory::Write(const std::string& name,
                                                const std::string& bytes) const {
  const std::filesystem::path file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

std::string TemporaryDirectory::Read(const std::string& name) const {
  return ReadWhole(path_ / name);
}

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

ProgramResult ResultOf(const std::filesystem::path& output, const std::filesystem::path& errors,
                       int status) {
  ProgramResult result;
  result.output = ReadWhole(output);
  result.errors = ReadWhole(errors);
  // As a shell does it: exit(3) gives 3, an end by SIGKILL (9) gives 128 + 9 = 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::filesystem::path ProgramPath() {
  if (const char* path = std::getenv("KELTO_PROGRAM")) return path;
  return KELTO_PROGRAM_PATH;
}

ProgramResult RunProgram(const std::filesystem::path& directory, const std::string& input,
                         const ProgramOptions& options) {
  // Kept apart from `directory`, so that the stream files do not show up among what the program
  // left there.
  TemporaryDirectory streams;
  const std::filesystem::path input_path = streams.Write("stdin", input);
  const std::filesystem::path output_path = streams.path() / "stdout";
  const std::filesystem::path errors_path = streams.path() / "stderr";

  int input_pipe[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.input_from_pipe) {
    // Close-on-exec, as every pipe of a test: a child started meanwhile by another thread
    // would hold the input open, and the program would never see its end.
    if (pipe2(input_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, input_pipe[0], 0);
    posix_spawn_file_actions_addclose(&actions, input_pipe[1]);
  } else if (options.input_closed) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
  }
  int output_pipe[2] = {-1, -1};
  if (options.output_to_closed_pipe) {
    if (pipe2(output_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    close(output_pipe[0]);  // nobody will ever read it
    posix_spawn_file_actions_adddup2(&actions, output_pipe[1], 1);
    posix_spawn_file_actions_addclose(&actions, output_pipe[1]);
  } else if (options.output_closed) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1,
                                     options.output_to_null ? "/dev/null" : output_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (options.errors_closed) {
    posix_spawn_file_actions_addclose(&actions, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  // File actions run in order and before the exec, so a relative `options.program` is looked up
  // from `directory`, not from the folder of the tests.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  std::string program = options.program.empty() ? ProgramPath().string() : options.program.string();
  std::vector<std::string> arguments = {program};
  if (!options.wrapper.empty()) {
    arguments = options.wrapper;
    arguments.push_back(program);
    program = options.wrapper.front();
  }
  if (options.stack_limit_kib > 0) {
    // The shell sets the limit and then becomes the program.
    arguments = {"/bin/sh", "-c",
                 "ulimit -s " + std::to_string(options.stack_limit_kib) + " && exec \"$0\" \"$@\"",
                 program};
    // The word after the script becomes $0 and the arguments added below become "$@", so the shell
    // does not parse them. The exec keeps the process id, so the wait below is for the program
    // itself.
    program = "/bin/sh";
  }
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = ProgramEnvironment(options);

  pid_t pid;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, &Detached().attributes,
                                   Pointers(arguments).data(), Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  if (output_pipe[1] >= 0) close(output_pipe[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  if (options.input_from_pipe) {
    // The pipe is filled after the spawn because a long input needs a reader. This end is closed
    // first: with it open, a write to a full pipe would wait forever once the program had ended.
    close(input_pipe[0]);
    size_t written = 0;
    while (written < input.size()) {
      const ssize_t count = write(input_pipe[1], input.data() + written, input.size() - written);
      if (count <= 0) break;  // the program stopped reading
      written += static_cast<size_t>(count);
    }
    // This is the program's end of input; without it, one that reads to the end would never finish
    // and waitpid would hang.
    close(input_pipe[1]);
  }

  int status = 0;
  waitpid(pid, &status, 0);
  return ResultOf(output_path, errors_path, status);
}

// Of the options, `arguments` and `environment` alone have an effect here; the others are for
// RunProgram.
RunningProgram::RunningProgram(const std::filesystem::path& directory,
                               const ProgramOptions& options) {
  const std::filesystem::path fifo = streams_.path() / "stdin";
  if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  const std::filesystem::path output_path = streams_.path() / "stdout";
  const std::filesystem::path errors_path = streams_.path() / "stderr";
  // Both ends are opened here: the spawning parent waits for the child, so the child must not
  // wait in its open for a writer.
  const int reading = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Opening a FIFO for writing waits for a reader; the non-blocking open above already is one, so
  // this returns at once.
  input_ = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  if (reading < 0 || input_ < 0) throw std::runtime_error("cannot open the FIFO");
  // The flag belongs to the open file, which the program shares through dup2. Left on, its reads
  // from an empty FIFO would fail with EAGAIN instead of waiting.
  fcntl(reading, F_SETFL, fcntl(reading, F_GETFL) & ~O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, reading, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  const std::string program = ProgramPath().string();
  std::vector<std::string> arguments = {program};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = ProgramEnvironment(options);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  pid_t pid;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &Detached().attributes,
                                  argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(reading);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  pid_ = pid;
}

// Closing the input may not end the program, so one not yet reaped is killed with a signal it
// cannot catch. The wait comes before `streams_` is destroyed, so its files are not removed while
// it runs.
RunningProgram::~RunningProgram() {
  CloseInput();
  if (!ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
}

void RunningProgram::WriteInput(const std::string& bytes) {
  if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot write the program's input");
  }
}

void RunningProgram::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

// Searches the whole output file each time, so text written before the call counts too. When
// waitpid returns the pid, the child is reaped: the status is kept for Wait, and `ended_` keeps
// the destructor from killing a pid that may be in use again.
bool RunningProgram::AwaitOutput(const std::string& text) {
  for (;;) {
    if (ReadWhole(streams_.path() / "stdout").find(text) != std::string::npos) return true;
    if (ended_ || waitpid(pid_, &status_, WNOHANG) == pid_) {
      ended_ = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void RunningProgram::Signal(int signal) {
  kill(pid_, signal);
}

void RunningProgram::AwaitSignalTaken(int signal) {
  // Signal n is bit n - 1 of the kernel's masks: SIGTERM (15) is bit 14, shown as 4000 in
  // hexadecimal.
  const uint64_t bit = uint64_t{1} << (signal - 1);
  const std::string status_path = "/proc/" + std::to_string(pid_) + "/status";
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::ifstream status(status_path);
    std::string line;
    uint64_t pending = 0;
    while (std::getline(status, line)) {
      if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
        // SigPnd is what waits for the one thread, ShdPnd for the whole process, where kill puts a
        // signal. Either name with its colon takes 7 characters.
        pending |= std::stoull(line.substr(7), nullptr, 16);
      }
    }
    if (!status.eof() && !status.good()) return;  // the program has ended
    if ((pending & bit) == 0) return;
    usleep(1000);
  }
}

// The input stays open, so a program that reads to the end needs CloseInput first. After an end
// already seen, the stored status is used again.
ProgramResult RunningProgram::Wait() {
  if (!ended_) waitpid(pid_, &status_, 0);
  ended_ = true;
  return ResultOf(streams_.path() / "stdout", streams_.path() / "stderr", status_);
}

bool AwaitFile(const std::filesystem::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // Existence is enough: the file may still be empty or half written when this returns true.
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// NameAndKeys("abc", 2) gives "abc", a carriage return and two spaces; `keys` must not be
// negative.
std::string NameAndKeys(const std::string& name, int keys) {
  return name + "\r" + std::string(static_cast<size_t>(keys), ' ');
}

void AddSanitizerSettings(std::vector<std::string>& environment) {
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
}

// The null pointer ends the list, as exec needs: two strings give three pointers. Changing the
// strings afterwards can leave the pointers dangling.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace kelto::testing
