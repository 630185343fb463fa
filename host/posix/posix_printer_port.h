// The printer on the host: a device or a file, opened for appending, written with write(2).
#pragma once

#include "services/keyboard/printer_port.h"

namespace kelto {

class PosixPrinterPort final : public PrinterPort {
 public:
  PosixPrinterPort() = default;
  PosixPrinterPort(const PosixPrinterPort&) = delete;
  PosixPrinterPort& operator=(const PosixPrinterPort&) = delete;
  ~PosixPrinterPort() override;

  std::optional<int> Open(const std::filesystem::path& printer, MissingPrinter missing) override;
  std::optional<int> Write(std::string_view characters) override;

 private:
  int fd_ = -1;
};

}  // namespace kelto
