#include "host/posix/posix_printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kelto {
namespace {

// How long a write waits for a printer that takes nothing (a pipe whose reader reads no more)
// before it fails: the program is held no longer than this, and a break acts after it.
constexpr int kPatienceMilliseconds = 2000;

}  // namespace

PosixPrinterPort::~PosixPrinterPort() {
  if (fd_ >= 0) close(fd_);
}

std::optional<int> PosixPrinterPort::Open(const std::filesystem::path& printer,
                                          MissingPrinter missing) {
  if (fd_ >= 0) close(fd_);
  const int create = missing == MissingPrinter::kIsMade ? O_CREAT : 0;
  // Never waits: a FIFO without a reader fails at once (ENXIO), as a printer that is not there.
  fd_ =
      open(printer.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | create, 0666);
  if (fd_ < 0) return errno;
  return std::nullopt;
}

std::optional<int> PosixPrinterPort::Write(std::string_view characters) {
  size_t written = 0;
  while (written < characters.size()) {
    const ssize_t count = write(fd_, characters.data() + written, characters.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd_, POLLOUT, 0};
      const int ready = poll(&wait, 1, kPatienceMilliseconds);
      if (ready > 0 && (wait.revents & POLLOUT) != 0) continue;
      if (ready < 0 && errno == EINTR) continue;
      return ready == 0 ? ETIMEDOUT : EIO;
    }
    if (count <= 0) return count < 0 ? errno : 0;
    written += static_cast<size_t>(count);
  }
  return std::nullopt;
}

}  // namespace kelto
