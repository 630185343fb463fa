// The printer echo of the console output, on a file standing in for the printer device.
#include "services/keyboard/printer_echo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kelto {
namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST(PrinterEchoTest, RoutedConsoleOutputReachesThePrinterOnlyWhileOn) {
  const std::filesystem::path printer =
      std::filesystem::temp_directory_path() / ("kelto-printer-" + std::to_string(getpid()));
  // The file must exist before the echo opens it: the default kTimesOut leaves out O_CREAT, so a
  // missing file would raise an error.
  std::ofstream(printer).close();
  bool on = false;
  // The echo holds a reference to on, so the assignments below switch it without another call.
  PrinterEcho echo(on, printer);
  DisplayState state;
  DisplayServices display(state);
  display.TakeOver(StartMode{}, nullptr);
  display.SetEcho(&echo);
  display.ConsoleWrite("off");
  on = true;
  display.ConsoleWrite("AB\r");
  display.ConsoleWrite("screen only", OutputRoute::kScreen);
  display.LineEnd();
  on = false;
  display.ConsoleWrite("off again");
  // One CR LF follows AB for its carriage return and a second comes from LineEnd.
  EXPECT_EQ(ReadWhole(printer), "AB\r\n\r\n");
  std::filesystem::remove(printer);
}

TEST(PrinterEchoTest, APrinterThatCannotBeOpenedIsADeviceTimeout) {
  bool on = true;
  PrinterEcho echo(on, "/nonexistent/lp0");
  // The second attempt shows that a failed open is tried and reported again, not remembered.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      echo.Echo("x");
      ADD_FAILURE();
    } catch (const RunError& error) {
      EXPECT_EQ(error, RunError(ErrorNumber::kDeviceTimeout));
    }
  }
}

TEST(PrinterEchoTest, APrinterFileIsMadeWhenMissingAndAppendedTo) {
  const std::filesystem::path printer =
      std::filesystem::temp_directory_path() / ("kelto-printed-" + std::to_string(getpid()));
  // A file left by an earlier process with the same id would be appended to and spoil the
  // comparison.
  std::filesystem::remove(printer);
  bool on = true;
  {
    PrinterEcho echo(on, printer, MissingPrinter::kIsMade);
    echo.Echo("first\r\n");
  }
  {
    // The first echo has closed its descriptor by now; this one opens the existing file, and
    // without O_TRUNC the first line stays.
    PrinterEcho echo(on, printer, MissingPrinter::kIsMade);
    echo.Echo("second\r\n");
  }
  EXPECT_EQ(ReadWhole(printer), "first\r\nsecond\r\n");
  std::filesystem::remove(printer);
}

}  // namespace
}  // namespace kelto
