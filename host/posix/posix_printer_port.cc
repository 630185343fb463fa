/*
 * Keeps one descriptor for the printer, replaced at each open and closed at destruction, and
 * reports failures as errno values, with nullopt for success.
 */
#include "host/posix/posix_printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kelto {

PosixPrinterPort::~PosixPrinterPort() {
  if (fd_ >= 0) close(fd_);
}

std::optional<int> PosixPrinterPort::Open(const std::filesystem::path& printer,
                                          MissingPrinter missing) {
  if (fd_ >= 0) close(fd_);
  const int create = missing == MissingPrinter::kIsMade ? O_CREAT : 0;
  // A failed open leaves -1 here, so the destructor has nothing to close and a later write gives
  // EBADF.
  fd_ = open(printer.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | create, 0666);
  if (fd_ < 0) return errno;
  return std::nullopt;
}

std::optional<int> PosixPrinterPort::Write(std::string_view characters) {
  size_t written = 0;
  while (written < characters.size()) {
    const ssize_t count = write(fd_, characters.data() + written, characters.size() - written);
    if (count < 0 && errno == EINTR) continue;
    // A write that takes nothing ends the loop as a failure with error 0, which is not nullopt;
    // characters already written stay written.
    if (count <= 0) return count < 0 ? errno : 0;
    written += static_cast<size_t>(count);
  }
  return std::nullopt;
}

}  // namespace kelto
