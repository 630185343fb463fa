// The line to the printer that the console echo goes to: a device or a file on the host
// (host/posix/posix_printer_port.h), or one held in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelto {

// What an echo does with a printer that is not there.
enum class MissingPrinter : uint8_t {
  kTimesOut,  // a device is there or not
  kIsMade,    // a file the user named: made empty, mode 0666 less the umask, then appended to
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;

  // Opens `printer` for appending; nothing, or the host's error number (errno) of the failure.
  virtual std::optional<int> Open(const std::filesystem::path& printer, MissingPrinter missing) = 0;
  // Writes all of `characters` to the open printer; nothing, or the host's error number of the
  // failure (0 when the printer took nothing without saying why).
  virtual std::optional<int> Write(std::string_view characters) = 0;
};

// A printer held in memory, for tests: it takes everything, or refuses as it is told.
class MemoryPrinterPort final : public PrinterPort {
 public:
  std::optional<int> Open(const std::filesystem::path& printer, MissingPrinter) override {
    opened_ = printer;
    return open_error;
  }
  std::optional<int> Write(std::string_view characters) override {
    if (write_error) return write_error;
    printed_.append(characters);
    return std::nullopt;
  }

  const std::string& printed() const { return printed_; }
  const std::filesystem::path& opened() const { return opened_; }

  std::optional<int> open_error;
  std::optional<int> write_error;

 private:
  std::filesystem::path opened_;
  std::string printed_;
};

}  // namespace kelto
