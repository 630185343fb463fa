/*
 * Pins the checked 16-bit arithmetic at both ends of its range, where the last exact result and
 * the first overflow lie one step apart.
 */
#include "services/int16.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

TEST(Int16, ArithmeticInsideTheRangeIsExact) {
  EXPECT_EQ((Int16(32766) + 1).value(), 32767);
  EXPECT_EQ((Int16(-32767) - 1).value(), -32768);
  EXPECT_EQ((Int16(57) * 572).value(), 32604);
  Int16 counter = 32766;
  ++counter;
  EXPECT_EQ(counter.value(), 32767);
}

TEST(Int16, EveryOperationLeavingTheRangeIsOverflow) {
  // True for error 6 alone: a normal return or a different RunError gives false.
  const auto overflows = [](auto operation) {
    try {
      operation();
    } catch (const RunError& error) {
      return error == RunError::Overflow();
    }
    return false;
  };
  EXPECT_TRUE(overflows([] { return Int16(32767) + 1; }));
  EXPECT_TRUE(overflows([] { return Int16(-32768) - 1; }));
  // 58 * 572 is 33176, past 32767; 57 * 572 = 32604 still fits.
  EXPECT_TRUE(overflows([] { return Int16(58) * 572; }));
  // The range has one more negative value than positive ones, so 32768 does not fit.
  EXPECT_TRUE(overflows([] { return -Int16(-32768); }));
  EXPECT_TRUE(overflows([] {
    Int16 counter = 32767;
    return ++counter;
  }));
  EXPECT_TRUE(overflows([] { return Int16::FromLong(32768); }));
  EXPECT_TRUE(overflows([] { return Int16::FromLong(-32769); }));
}

TEST(Int16, HighByteOfNegativeValuesIsSet) {
  EXPECT_EQ(Int16(-1).high_byte(), 0xFF);
  EXPECT_EQ(Int16(0x7FFF).low_byte(), 0xFF);
  EXPECT_EQ(Int16(0x0100).high_byte(), 0x01);
}

}  // namespace
}  // namespace kelto
