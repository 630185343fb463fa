// PrinterEcho: while Ctrl+PrtSc has it switched on, the console's output also goes to the DOS
// printer "LPT1". On Linux that is the host's first parallel printer, /dev/lp0, opened the
// first time a character is sent. Where it cannot be opened, every character raises error 24
// "Device timeout", as DOS reports a printer that does not answer; a failed write raises 25
// "Device fault".
#pragma once

#include <filesystem>
#include <string_view>

#include "services/display/display_services.h"

namespace kelto {

inline constexpr char kFirstParallelPrinter[] = "/dev/lp0";

class PrinterEcho final : public ConsoleEcho {
 public:
  // `on` is the keyboard state's PrinterEcho flag, switched by KeyPoll.
  explicit PrinterEcho(const bool& on, std::filesystem::path device = kFirstParallelPrinter)
      : on_(on), device_(std::move(device)) {}
  ~PrinterEcho() override;
  PrinterEcho(const PrinterEcho&) = delete;
  PrinterEcho& operator=(const PrinterEcho&) = delete;

  void Echo(std::string_view characters) override {
    if (on_) Print(characters);
  }

 private:
  void Print(std::string_view characters);

  const bool& on_;
  std::filesystem::path device_;
  int fd_ = -1;
};

}  // namespace kelto
