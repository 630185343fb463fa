#include "host/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

#include "host/kit/presenter.h"

namespace kelto {
namespace {

// What a signal handler needs to set the terminal back: plain data filled in before raw mode
// begins and only read afterwards.
struct Restore {
  int fd = -1;
  termios saved{};
  char bytes[128] = {};
  size_t length = 0;
  std::atomic<bool> raw{false};
};
Restore restore;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previous_actions[sizeof(kCrashSignals) / sizeof(kCrashSignals[0])];

void WriteAll(int fd, const char* bytes, size_t length) noexcept {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd wait{fd, POLLOUT, 0};
        (void)poll(&wait, 1, 100);
        continue;
      }
      return;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

// The terminal set back, then what the signal did before: the default action (the process
// dies as it would have, with its status) or a sanitizer's handler, whose report then comes.
// The handler runs on the thread's own signal stack (SignalStack), also after a stack overflow.
void OnCrash(int signal, siginfo_t* info, void*) {
  TerminalDevice::EmergencyRestore();
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal) sigaction(signal, &previous_actions[i], nullptr);
  }
  // A fault of the program comes again as the handler returns, now to the previous action,
  // with its own address and state. A signal that was sent is sent again; blocked in here, it
  // arrives as the handler returns.
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

termios RawModes(const termios& saved) {
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// How long a suspension waits for a write under way.
constexpr std::chrono::seconds kWriteWait{2};

// The lock, or after kWriteWait none. (Looked at again and again: a timed lock of the mutex
// itself is one that ThreadSanitizer does not follow.)
std::unique_lock<std::mutex> LockAWhile(std::mutex& mutex) {
  std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
  const auto deadline = std::chrono::steady_clock::now() + kWriteWait;
  while (!lock.owns_lock() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    (void)lock.try_lock();
  }
  return lock;
}

void InstallCrashHandlers() {
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    struct sigaction action = {};
    action.sa_sigaction = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(kCrashSignals[i], &action, &previous_actions[i]);
  }
}

void RemoveCrashHandlers() {
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &previous_actions[i], nullptr);
  }
}

}  // namespace

TerminalDevice::~TerminalDevice() {
  Close();
}

void TerminalDevice::Open() {
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    throw PresenterError(std::string("kelto: cannot open the terminal: ") + std::strerror(errno),
                         2);
  }
  termios saved;
  if (tcgetattr(fd_, &saved) != 0) {
    const std::string reason = std::strerror(errno);
    close(fd_);
    fd_ = -1;
    throw PresenterError("kelto: /dev/tty is not a terminal: " + reason, 2);
  }
  termios raw = RawModes(saved);
  restore.fd = fd_;
  restore.saved = saved;
  InstallCrashHandlers();
  restore.raw.store(true);
  if (tcsetattr(fd_, TCSANOW, &raw) != 0) {
    const std::string reason = std::strerror(errno);
    restore.raw.store(false);
    RemoveCrashHandlers();
    close(fd_);
    fd_ = -1;
    throw PresenterError("kelto: cannot set the terminal to raw mode: " + reason, 2);
  }
  raw_ = true;
  // Reads never wait: the presenter waits in poll.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

void TerminalDevice::SetRestoreBytes(std::string_view bytes) {
  restore.length = std::min(bytes.size(), sizeof(restore.bytes) - 1);
  std::memcpy(restore.bytes, bytes.data(), restore.length);
}

void TerminalDevice::Close() {
  if (fd_ < 0) return;
  if (raw_) {
    EmergencyRestore();
    RemoveCrashHandlers();
    raw_ = false;
  }
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  close(fd_);
  fd_ = -1;
  restore.fd = -1;
}

void TerminalDevice::EmergencyRestore() noexcept {
  if (!restore.raw.exchange(false)) return;
  const int saved_errno = errno;
  WriteAll(restore.fd, restore.bytes, restore.length);
  tcsetattr(restore.fd, TCSADRAIN, &restore.saved);
  errno = saved_errno;
}

TerminalSize TerminalDevice::Size() const {
  winsize size = {};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0) return {};
  // The pixels keep their share of the cells that are kept.
  const int columns = std::min<int>(size.ws_col, kMostColumns);
  const int rows = std::min<int>(size.ws_row, kMostRows);
  const int width =
      size.ws_col > 0 ? static_cast<int>(int64_t{size.ws_xpixel} * columns / size.ws_col) : 0;
  const int height =
      size.ws_row > 0 ? static_cast<int>(int64_t{size.ws_ypixel} * rows / size.ws_row) : 0;
  return {columns, rows, width, height};
}

void TerminalDevice::Write(std::string_view bytes) const {
  const std::lock_guard<std::mutex> lock(writing_);
  if (suspended_) return;
  WriteAll(fd_, bytes.data(), bytes.size());
}

void TerminalDevice::Suspend() {
  const std::unique_lock<std::mutex> lock = LockAWhile(writing_);
  if (fd_ < 0 || !raw_ || suspended_) return;
  suspended_ = true;
  EmergencyRestore();
}

void TerminalDevice::Resume(std::string_view resume_bytes) {
  const std::unique_lock<std::mutex> lock = LockAWhile(writing_);
  if (fd_ < 0 || !raw_) return;
  // Also after a stop that could not be met (SIGSTOP), in which a shell may have set modes of
  // its own.
  suspended_ = false;
  const termios raw = RawModes(restore.saved);
  restore.raw.store(true);
  tcsetattr(fd_, TCSANOW, &raw);
  WriteAll(fd_, resume_bytes.data(), resume_bytes.size());
}

bool TerminalDevice::Read(std::string& bytes, size_t limit) const {
  char buffer[4096];
  size_t read_so_far = 0;
  while (read_so_far < limit) {
    const size_t wanted = std::min(sizeof(buffer), limit - read_so_far);
    const ssize_t got = read(fd_, buffer, wanted);
    if (got > 0) {
      bytes.append(buffer, static_cast<size_t>(got));
      read_so_far += static_cast<size_t>(got);
      if (static_cast<size_t>(got) < wanted) return true;
      continue;
    }
    if (got == 0) return false;  // hung up
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
  return true;
}

bool TerminalDevice::WaitForInput(std::chrono::milliseconds limit) const {
  pollfd wait{fd_, POLLIN, 0};
  for (;;) {
    const int ready = poll(&wait, 1, static_cast<int>(limit.count()));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

}  // namespace kelto
