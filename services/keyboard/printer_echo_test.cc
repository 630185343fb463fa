// The printer echo of the console output, on a printer held in memory.
#include "services/keyboard/printer_echo.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kelto {
namespace {

TEST(PrinterEchoTest, RoutedConsoleOutputReachesThePrinterOnlyWhileOn) {
  bool on = false;
  MemoryPrinterPort printer;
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
  EXPECT_EQ(printer.printed(), "AB\r\n\r\n");
  EXPECT_EQ(printer.opened(), kFirstParallelPrinter);
}

// A printer that cannot be opened times out at every character; one that takes nothing is a
// device fault. The failure keeps the printer's name and what the host said.
TEST(PrinterEchoTest, FailuresOfThePrinter) {
  bool on = true;
  MemoryPrinterPort printer;
  printer.open_error = ENOENT;
  PrinterEcho echo(on, printer, "/nonexistent/lp0");
  std::optional<HostFailure> log;
  echo.LogFailuresTo(log);
  const auto error_of_echo = [&echo] {
    try {
      echo.Echo("x");
    } catch (const RunError& error) {
      return error;
    }
    return RunError(uint16_t{0});
  };
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(error_of_echo(), RunError(ErrorNumber::kDeviceTimeout));
  }
  ASSERT_TRUE(log);
  EXPECT_EQ(log->subject, HostFailure::Subject::kPrinter);
  EXPECT_EQ(log->name, "/nonexistent/lp0");
  EXPECT_EQ(log->host.error, ENOENT);

  printer.open_error.reset();
  printer.write_error = ENOSPC;
  EXPECT_EQ(error_of_echo(), RunError(ErrorNumber::kDeviceFault));
  EXPECT_EQ(log->number, static_cast<uint16_t>(ErrorNumber::kDeviceFault));
  EXPECT_EQ(log->host.error, ENOSPC);
}

}  // namespace
}  // namespace kelto
