/*
 * Runs the program as a terminal job through two forks: the constructor forks a shell process,
 * which takes the pseudo-terminal as its controlling terminal and forks the job. A pipe brings
 * back the job's pid first and then its wait statuses, which AwaitChange and AwaitEnd take one by
 * one. Meanwhile the Serve thread reads the master side, collects the bytes in `shown_` and types
 * the answers to queries it finds there. `mutex_` guards `shown_`, `searched_` and `stop_` between
 * that thread and the test.
 */
#include "tests/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelto::testing {
namespace {

// Sets the hard limit along with the soft one, so an unprivileged program cannot raise it again.
void SetLimit(int resource, long long value) {
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  setrlimit(resource, &limit);
}

// The job: in a process group of its own, the terminal's foreground, with the test's limits.
[[noreturn]] void BecomeProgram(int slave, const PtyOptions& options, int errors, char** argv,
                                char** envp, const char* folder, const char* null) {
  setpgid(0, 0);
  while (tcgetpgrp(slave) != getpid()) usleep(100);
  if (options.address_space_limit > 0) SetLimit(RLIMIT_AS, options.address_space_limit);
  if (options.file_size_limit >= 0) SetLimit(RLIMIT_FSIZE, options.file_size_limit);
  SetLimit(RLIMIT_CORE, 0);  // a signal that dumps core leaves nothing behind
  if (options.streams_on_terminal) {
    dup2(slave, 0);
    dup2(slave, 1);
  } else {
    const int nothing = open(null, O_RDWR);
    dup2(nothing, 0);
    // Standard output shares the errors' file here, so Errors() returns what was written to it as
    // well.
    dup2(errors, 1);
  }
  dup2(options.errors_on_terminal ? slave : errors, 2);
  close(errors);
  // A job that fails before the program runs still ends with a code AwaitEnd can return: 126 when
  // the folder cannot be entered, 127 when the exec fails.
  if (chdir(folder) != 0) _exit(126);
  // The signals as a shell leaves them for a job.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(argv[0], argv, envp);
  _exit(127);
}

// The shell: the session and its terminal, the job in the foreground, and a report of each
// change of the job.
[[noreturn]] void BeShell(const char* slave_name, const PtyOptions& options, int report, int errors,
                          char** argv, char** envp, const char* folder, const char* null) {
  setsid();
  const int slave = open(slave_name, O_RDWR);  // the controlling terminal from here on
  if (slave < 0) _exit(125);
  const pid_t job = fork();
  if (job == 0) BecomeProgram(slave, options, errors, argv, envp, folder, null);
  // Parent and child both set the group, so it exists before tcsetpgrp whichever runs first. The
  // job waits in BecomeProgram until that call has made it the foreground.
  setpgid(job, job);
  // The shell stays in the background from here on: it is not stopped when it is silent.
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(slave, job);
  // The constructor blocks until this pid arrives; what follows it on the pipe is one int for each
  // change.
  if (write(report, &job, sizeof job) != sizeof job) _exit(124);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED | WCONTINUED) != job) _exit(0);
    if (write(report, &status, sizeof status) != sizeof status) _exit(0);
    if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
  }
}

}  // namespace

PtyProgram::PtyProgram(const std::filesystem::path& folder, const PtyOptions& options)
    : options_(options), searched_(options.replies.size(), 0) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const std::string slave_name = ptsname(master_);
  slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("cannot open " + slave_name);
  const winsize size{static_cast<unsigned short>(options.rows),
                     static_cast<unsigned short>(options.columns),
                     static_cast<unsigned short>(options.width_pixels),
                     static_cast<unsigned short>(options.height_pixels)};
  ioctl(slave_, TIOCSWINSZ, &size);
  tcgetattr(slave_, &modes_before_);

  // Everything the children need is made before the fork: after it only system calls.
  std::vector<std::string> arguments = {ProgramPath().string()};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C", "LC_ALL=C.UTF-8",
                                          "TERM=xterm-256color", "HOME=/nonexistent"};
  AddSanitizerSettings(environment);
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const std::string folder_name = folder.string();
  const std::string errors_name = (own_.path() / "stderr").string();
  const int errors = open(errors_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int report[2];
  if (errors < 0 || pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");

  shell_ = fork();
  if (shell_ == 0) {
    // The terminal ends when the test's side of it does, as when a terminal window is closed.
    close(master_);
    // Inherited across the exec: the descriptors the job keeps.
    fcntl(errors, F_SETFD, 0);
    BeShell(slave_name.c_str(), options_, report[1], errors, argv.data(), envp.data(),
            folder_name.c_str(), "/dev/null");
  }
  // With the test's copy of the write end closed, the read below sees the end of the pipe if the
  // shell dies early, instead of hanging.
  close(report[1]);
  close(errors);
  changes_ = report[0];
  if (shell_ < 0 || read(changes_, &pid_, sizeof pid_) != sizeof pid_) {
    throw std::runtime_error("the job did not start");
  }
  server_ = std::thread([this] { Serve(); });
}

PtyProgram::~PtyProgram() {
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);
  }
  // The shell exits once it has reaped the job. Serve goes on emptying the terminal until then,
  // and is joined before `master_` is closed under it.
  if (shell_ > 0) waitpid(shell_, nullptr, 0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  server_.join();
  close(changes_);
  close(slave_);
  close(master_);
}

void PtyProgram::Serve() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
    }
    pollfd fd{master_, POLLIN, 0};
    // The 20 ms limit lets the loop look at `stop_` again when the program is silent.
    if (poll(&fd, 1, 20) <= 0 || (fd.revents & POLLIN) == 0) continue;
    char buffer[65536];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) continue;
    // The answers to the queries in what came, in the order of the queries.
    std::vector<std::pair<size_t, std::string>> answers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shown_.append(buffer, static_cast<size_t>(got));
      for (size_t i = 0; i < options_.replies.size(); ++i) {
        const TerminalReply& reply = options_.replies[i];
        // A query that matched an earlier reply is that one's.
        size_t at = searched_[i];
        while ((at = shown_.find(reply.query, at)) != std::string::npos) {
          const bool earlier =
              std::any_of(options_.replies.begin(), options_.replies.begin() + static_cast<long>(i),
                          [&](const TerminalReply& other) {
                            return shown_.compare(at, other.query.size(), other.query) == 0;
                          });
          // Where two queries match at the same place, the reply listed first answers, so a place
          // gets at most one answer.
          if (!earlier) answers.emplace_back(at, reply.answer);
          at += reply.query.size();
          searched_[i] = at;
        }
        // Keeps the last query length - 1 bytes for the next search, since a query can be split
        // between two reads. With a 3-byte query and 10 bytes shown, the search resumes at 8 and
        // finds a query whose third byte comes next. The max keeps it from going back into a match
        // already handled.
        searched_[i] =
            std::max(searched_[i], shown_.size() - std::min(shown_.size(), reply.query.size() - 1));
      }
    }
    // The answers were gathered reply by reply; sorting by position restores the order in which
    // the program asked.
    std::sort(answers.begin(), answers.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& answer : answers) {
      if (options_.byte_gap.count() == 0) {
        Type(answer.second);
        continue;
      }
      // The pause comes before each byte, the first included: a 9-byte answer with a 10 ms gap
      // takes at least 90 ms. The mutex is not held meanwhile, so Shown and AwaitShown can go on.
      for (const char c : answer.second) {
        std::this_thread::sleep_for(options_.byte_gap);
        Type(std::string(1, c));
      }
    }
  }
}

void PtyProgram::Type(const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(master_, bytes.data() + written, bytes.size() - written);
    if (count <= 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    written += static_cast<size_t>(count);
  }
}

std::string PtyProgram::Shown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

bool PtyProgram::AwaitShown(const std::string& text, size_t from,
                            std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (shown_.size() >= from && shown_.find(text, from) != std::string::npos) return true;
    }
    if (kill(pid_, 0) != 0) return false;  // ended (and reaped by the shell)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

termios PtyProgram::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

void PtyProgram::Signal(int signal) const {
  kill(pid_, signal);
}

// Each report is handed out once. After the last one the shell has closed the pipe, so a further
// call gives -1 without waiting out `limit`.
int PtyProgram::AwaitChange(std::chrono::milliseconds limit) {
  pollfd fd{changes_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(limit.count())) <= 0) return -1;
  int status = 0;
  if (read(changes_, &status, sizeof status) != sizeof status) return -1;
  if (WIFEXITED(status) || WIFSIGNALED(status)) {
    ended_ = true;
    // What the program wrote last may still wait in the terminal: read until nothing comes.
    for (size_t before = Shown().size() + 1; before != Shown().size();) {
      before = Shown().size();
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
  }
  return status;
}

// Passes over stops and continuations. The 60 s count anew for each change, not for the whole
// wait.
int PtyProgram::AwaitEnd() {
  for (;;) {
    const int status = AwaitChange(std::chrono::seconds(60));
    if (status == -1) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  }
}

std::string PtyProgram::Errors() const {
  return own_.Read("stderr");
}

long PtyProgram::PeakResidentKib() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // "VmHWM:" takes 6 characters; stol skips the blanks after it and stops before the unit. Once
    // the program has ended the line is gone and the result is -1.
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

// False also when neither switch was written: the bytes must hold a switch back.
bool LeftOnNormalScreen(const std::string& shown) {
  const size_t entered = shown.rfind("\x1B[?1049h");
  const size_t left = shown.rfind("\x1B[?1049l");
  return left != std::string::npos && (entered == std::string::npos || left > entered);
}

// Line speeds and the control characters other than VMIN and VTIME are not compared.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace kelto::testing
