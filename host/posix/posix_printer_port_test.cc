// The printer echo on a file standing in for the printer device, and on one that cannot be had.
#include "host/posix/posix_printer_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "services/keyboard/printer_echo.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST(PosixPrinterPortTest, AMissingDeviceIsNotMadeAndAMissingFileIs) {
  PosixPrinterPort port;
  EXPECT_EQ(port.Open("/nonexistent/lp0", MissingPrinter::kTimesOut), ENOENT);
  const fs::path printer = fs::temp_directory_path() / ("kelto-lp-" + std::to_string(getpid()));
  fs::remove(printer);
  EXPECT_EQ(port.Open(printer, MissingPrinter::kTimesOut), ENOENT);
  EXPECT_FALSE(fs::exists(printer));
  EXPECT_EQ(port.Open(printer, MissingPrinter::kIsMade), std::nullopt);
  EXPECT_TRUE(fs::exists(printer));
  fs::remove(printer);
}

TEST(PosixPrinterPortTest, APrinterFileIsAppendedTo) {
  const fs::path printer =
      fs::temp_directory_path() / ("kelto-printed-" + std::to_string(getpid()));
  fs::remove(printer);
  bool on = true;
  for (const char* line : {"first\r\n", "second\r\n"}) {
    PosixPrinterPort port;
    PrinterEcho echo(on, port, printer, MissingPrinter::kIsMade);
    echo.Echo(line);
  }
  EXPECT_EQ(ReadWhole(printer), "first\r\nsecond\r\n");
  fs::remove(printer);
}

// /dev/full takes nothing, as a printer out of paper would: its error goes back.
TEST(PosixPrinterPortTest, AFailedWriteTellsTheHostError) {
  PosixPrinterPort port;
  if (port.Open("/dev/full", MissingPrinter::kTimesOut)) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(port.Write("x"), ENOSPC);
}

}  // namespace
}  // namespace kelto
