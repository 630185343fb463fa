// PrinterEcho: while Ctrl+PrtSc has it switched on, the console's output also goes to the DOS
// printer "LPT1", through a printer port. On Linux that is the host's first parallel printer,
// /dev/lp0, unless the user names another place (a device, or a file that the echo is appended
// to); it is opened the first time a character is sent. Where it cannot be opened, every character
// raises error 24 "Device timeout", as DOS reports a printer that does not answer; a failed write
// raises 25 "Device fault".
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "services/display/display_services.h"
#include "services/host_failure.h"
#include "services/keyboard/printer_port.h"

namespace kelto {

inline constexpr char kFirstParallelPrinter[] = "/dev/lp0";

class PrinterEcho final : public ConsoleEcho {
 public:
  // `on` is the keyboard state's PrinterEcho flag, switched by KeyPoll. `port` outlives the
  // echo.
  PrinterEcho(const bool& on, PrinterPort& port,
              std::filesystem::path device = kFirstParallelPrinter,
              MissingPrinter missing = MissingPrinter::kTimesOut)
      : on_(on), port_(port), device_(std::move(device)), missing_(missing) {}

  // Another place for the echo, before its first character.
  void SetPrinter(std::filesystem::path device, MissingPrinter missing) {
    device_ = std::move(device);
    missing_ = missing;
  }
  PrinterEcho(const PrinterEcho&) = delete;
  PrinterEcho& operator=(const PrinterEcho&) = delete;

  void Echo(std::string_view characters) override {
    if (on_) Print(characters);
  }

  // Keeps the printer's last failure, with what the host said, in `log`, which outlives the
  // echo.
  void LogFailuresTo(std::optional<HostFailure>& log) { failure_log_ = &log; }

 private:
  void Print(std::string_view characters);
  [[noreturn]] void Fail(ErrorNumber number, int host_error);

  const bool& on_;
  PrinterPort& port_;
  std::filesystem::path device_;
  MissingPrinter missing_;
  bool open_ = false;
  std::optional<HostFailure>* failure_log_ = nullptr;
};

}  // namespace kelto
