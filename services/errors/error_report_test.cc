/*
 * Pins the report texts byte for byte, including spaces and line ends, for ordinary, fatal and
 * start-up errors and for the lowest layer's failures. It also checks the message lookup directly,
 * with its fallback for unknown numbers.
 */
#include "services/errors/error_report.h"

#include <gtest/gtest.h>

#include "services/errors/message_table.h"

namespace kelto {
namespace {

TEST(ErrorReport, OrdinaryErrorNamesTheModuleAndTheAddress) {
  // The four spaces after KELTO are the three that pad the module name to eight characters and one
  // from the address piece. Offset 0x0040 keeps its leading zeros.
  EXPECT_EQ(FormatErrorReport(53, {0x1000, 0x0040}),
            "\r\nFile not found in line No line number in module KELTO    at address "
            "1000:0040\r\n");
  EXPECT_EQ(FormatErrorReport(62, {0xABCD, 0x00EF}),
            "\r\nInput past end of file in line No line number in module KELTO    at address "
            "ABCD:00EF\r\n");
}

TEST(ErrorReport, PiecesDependOnTheRangeOfTheId) {
  // Fatal conditions below 9400h still carry every piece.
  EXPECT_EQ(FormatErrorReport(0x9000, {0x1200, 0x0070}),
            "\r\nString space corrupt in line No line number in module KELTO    at address "
            "1200:0070\r\n");
  // Start-up failures show their message alone.
  EXPECT_EQ(FormatErrorReport(0x9801, {}), "\r\nError during run-time initialization\r\n");
  // The empty location must leave no trace, not even 0000:0000.
  EXPECT_EQ(FormatErrorReport(0x9802, {}), "\r\nOut of memory\r\n");
}

TEST(ErrorReport, UnknownNumbersAreUnprintable) {
  // Numbers without a message of their own share one fallback text, so a report never lacks a
  // message for them.
  EXPECT_EQ(ErrorMessage(1), "Unprintable error");
  EXPECT_EQ(ErrorMessage(8), "Unprintable error");
  EXPECT_EQ(ErrorMessage(255), "Unprintable error");
  EXPECT_EQ(ErrorMessage(76), "Path not found");
  EXPECT_EQ(MessageText(0x800D), "*Break*");
}

TEST(ErrorReport, LowestLayerForm) {
  EXPECT_EQ(FormatLowestLayerFailure(LowestLayerFailure::kStackOverflow),
            "\r\nrun-time error R6000\r\n- stack overflow\r\n");
  EXPECT_EQ(FormatLowestLayerFailure(LowestLayerFailure::kFloatingPointNotLoaded),
            "\r\nrun-time error R6002\r\n- floating point not loaded\r\n");
}

}  // namespace
}  // namespace kelto
