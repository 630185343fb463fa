/*
 * Checks the value operations at the edges of their ranges, both the results and the error numbers
 * they raise. ErrorOf runs a call and turns a raised RunError into its number, which the tests
 * compare with 5, 9 or 11. Each test builds its own values, so their order does not matter.
 */
#include "services/values.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

// Without an error the result is nullopt, which equals no number, so a call that should raise and
// does not fails the comparison.
template <typename Operation>
std::optional<uint16_t> ErrorOf(Operation operation) {
  try {
    operation();
  } catch (const RunError& error) {
    return error.id();
  }
  return std::nullopt;
}

TEST(StringOfCopies, UsesTheLowByteAndRefusesNegativeCounts) {
  // 0x141 keeps its low byte 0x41, the letter A.
  EXPECT_EQ(StringOfCopies(3, 0x141), "AAA");
  EXPECT_EQ(StringOfCopies(0, 32), "");
  EXPECT_EQ(StringOfCopies(572, 32).size(), 572u);
  EXPECT_EQ(ErrorOf([] { StringOfCopies(-1, 32); }), 5);
}

TEST(Substring, FollowsItsRules) {
  const CountedString text = "abc";
  EXPECT_EQ(Substring(text, 1, 1), "a");
  EXPECT_EQ(Substring(text, 3, 5), "c");  // cut to what is left
  EXPECT_EQ(Substring(text, 4, 1), "");   // past the end
  EXPECT_EQ(Substring(text, 2, 0), "");
  EXPECT_EQ(ErrorOf([&] { Substring(text, 0, 1); }), 5);
  EXPECT_EQ(ErrorOf([&] { Substring(text, 1, -1); }), 5);
}

TEST(CodeOfFirst, IsUnsignedAndRefusesTheEmptyString) {
  EXPECT_EQ(CodeOfFirst(CountedString("\xff", 1)).value(), 255);
  // The explicit length makes the zero byte a character; the bare literal would convert to an
  // empty string.
  EXPECT_EQ(CodeOfFirst(CountedString("\0", 1)).value(), 0);
  EXPECT_EQ(ErrorOf([] { CodeOfFirst(""); }), 5);
}

TEST(CodeAtPosition, IsTheCodeOfTheOneCharacterSubstring) {
  const CountedString text("a\xff\0", 3);
  for (const int16_t start : {-1, 0, 1, 2, 3, 4}) {
    const auto apart = [&] { return CodeOfFirst(Substring(text, start, 1)).value(); };
    const auto at_once = [&] { return CodeAtPosition(text, start).value(); };
    if (start >= 1 && start <= 3) {
      EXPECT_EQ(at_once(), apart()) << start;
    } else {
      // Start 4 fails in CodeOfFirst, on the empty substring; -1 and 0 already fail in Substring.
      EXPECT_EQ(ErrorOf(at_once), 5) << start;
      EXPECT_EQ(ErrorOf(apart), 5) << start;
    }
  }
}

TEST(BoundedArray, IndexOutsideTheBoundsIsError9) {
  BoundedArray<float, 573> values;
  values[572] = 1.0f;
  // Elements never assigned are zero, as the array value-initializes them.
  EXPECT_EQ(values[0], 0.0f);
  EXPECT_EQ(ErrorOf([&] { values[573]; }), 9);
  EXPECT_EQ(ErrorOf([&] { values[-1]; }), 9);
}

TEST(LongRemainder, HasTheSignOfTheDividend) {
  EXPECT_EQ(LongRemainder(7, 2), 1);
  // Division truncates toward zero: -7 / 2 is -3, which leaves -1.
  EXPECT_EQ(LongRemainder(-7, 2), -1);
  EXPECT_EQ(LongRemainder(7, -2), 1);
  EXPECT_EQ(LongRemainder(INT32_MIN, -1), 0);
  EXPECT_EQ(ErrorOf([] { LongRemainder(1, 0); }), 11);
}

}  // namespace
}  // namespace kelto
