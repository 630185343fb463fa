/*
 * Passes echoed characters to the printer port and turns the host's error numbers into a logged
 * failure and a raised run error.
 */
#include "services/keyboard/printer_echo.h"

#include "services/run_error.h"

namespace kelto {

void PrinterEcho::Fail(ErrorNumber number, int host_error) {
  HostFailure failure;
  failure.subject = HostFailure::Subject::kPrinter;
  failure.number = static_cast<uint16_t>(number);
  failure.name = device_.string();
  failure.host = {device_.string(), host_error};
  // Has to come before Raise, which throws.
  if (failure_log_ != nullptr) *failure_log_ = std::move(failure);
  Raise(number);
}

void PrinterEcho::Print(std::string_view characters) {
  if (!open_) {
    if (const std::optional<int> error = port_.Open(device_, missing_)) {
      Fail(ErrorNumber::kDeviceTimeout, *error);
    }
    // Fail throws, so a failed open leaves this false and the next call tries to open again.
    open_ = true;
  }
  if (const std::optional<int> error = port_.Write(characters)) {
    Fail(ErrorNumber::kDeviceFault, *error);
  }
}

}  // namespace kelto
