/*
 * Writes echoed characters to a descriptor that the first Print opens and the destructor closes. A
 * failed open leaves fd_ negative, so the next Print tries again. Fail fills the log, if one is
 * set, before it raises.
 */
#include "services/keyboard/printer_echo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "services/run_error.h"

namespace kelto {

PrinterEcho::~PrinterEcho() {
  if (fd_ >= 0) close(fd_);
}

void PrinterEcho::Fail(ErrorNumber number, int host_error) {
  HostFailure failure;
  failure.subject = HostFailure::Subject::kPrinter;
  failure.number = static_cast<uint16_t>(number);
  failure.name = device_.string();
  failure.host = {device_.string(), host_error};
  if (failure_log_ != nullptr) *failure_log_ = std::move(failure);
  Raise(number);
}

void PrinterEcho::Print(std::string_view characters) {
  if (fd_ < 0) {
    const int create = missing_ == MissingPrinter::kIsMade ? O_CREAT : 0;
    fd_ = open(device_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | create, 0666);
    if (fd_ < 0) Fail(ErrorNumber::kDeviceTimeout, errno);
  }
  size_t written = 0;
  // A write may take only part: after 2 of 5 characters, the next pass sends the other 3.
  while (written < characters.size()) {
    const ssize_t count = write(fd_, characters.data() + written, characters.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) Fail(ErrorNumber::kDeviceFault, count < 0 ? errno : 0);
    written += static_cast<size_t>(count);
  }
}

}  // namespace kelto
