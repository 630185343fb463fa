#include "services/keyboard/printer_echo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "services/run_error.h"

namespace kelto {

PrinterEcho::~PrinterEcho() {
  if (fd_ >= 0) close(fd_);
}

void PrinterEcho::Print(std::string_view characters) {
  if (fd_ < 0) {
    // Not created: a printer is a device that is there or not.
    fd_ = open(device_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) Raise(ErrorNumber::kDeviceTimeout);
  }
  size_t written = 0;
  while (written < characters.size()) {
    const ssize_t count = write(fd_, characters.data() + written, characters.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) Raise(ErrorNumber::kDeviceFault);
    written += static_cast<size_t>(count);
  }
}

}  // namespace kelto
