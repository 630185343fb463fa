#include "services/keyboard/string_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelto {
namespace {

struct ConversionCase {
  std::string answer;
  std::string value;
  ItemEnd end;
  size_t position_after;  // where a further item would be read
};

void ExpectConversions(const std::vector<ConversionCase>& cases) {
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE("answer [" + c.answer + "]");
    size_t position = 0;
    const ConvertedItem item = ConvertStringItem(c.answer, position);
    EXPECT_EQ(item.value, c.value);
    EXPECT_EQ(item.end, c.end);
    EXPECT_EQ(position, c.position_after);
  }
}

TEST(StringConversion, UnquotedValuesLoseLeadingBlanksAndTrailingSpaces) {
  ExpectConversions({
      {"data.bin", "data.bin", ItemEnd::kEndOfAnswer, 8},
      {"  data.bin  ", "data.bin", ItemEnd::kEndOfAnswer, 12},
      {"\t\n data", "data", ItemEnd::kEndOfAnswer, 7},
      {"My File", "My File", ItemEnd::kEndOfAnswer, 7},
      // Only the space is trimmed at the end; a tab there stays part of the value.
      {"a\t", "a\t", ItemEnd::kEndOfAnswer, 2},
      {"a \t ", "a \t", ItemEnd::kEndOfAnswer, 4},
      {"", "", ItemEnd::kEndOfAnswer, 0},
      {"    ", "", ItemEnd::kEndOfAnswer, 4},
      // A quote after the first character is an ordinary one.
      {"a\"b\"", "a\"b\"", ItemEnd::kEndOfAnswer, 4},
      {"\x01\xFE", "\x01\xFE", ItemEnd::kEndOfAnswer, 2},
  });
}

TEST(StringConversion, CommaEndsAnUnquotedValue) {
  ExpectConversions({
      {"one,two", "one", ItemEnd::kComma, 4},
      {"one  , two", "one", ItemEnd::kComma, 6},
      {",", "", ItemEnd::kComma, 1},
  });
}

TEST(StringConversion, QuotedValuesAreKeptWhole) {
  ExpectConversions({
      {"\"  spaced  \"", "  spaced  ", ItemEnd::kEndOfAnswer, 12},
      {"  \"a,b\"  ", "a,b", ItemEnd::kEndOfAnswer, 9},
      {"\"\"", "", ItemEnd::kEndOfAnswer, 2},
      // No closing quote: everything after the opening one, trailing blanks included.
      {"\"open end  ", "open end  ", ItemEnd::kEndOfAnswer, 11},
      {"\"a\" , b", "a", ItemEnd::kComma, 5},
      // Text after the closing quote does not fit.
      {"\"a\"b", "a", ItemEnd::kOther, 3},
      {"\"a\"  x", "a", ItemEnd::kOther, 5},
  });
}

TEST(StringConversion, FurtherItemsReadOnFromThePosition) {
  const std::string answer = " a , \"b,c\" ,d";
  size_t position = 0;
  EXPECT_EQ(ConvertStringItem(answer, position).value, "a");
  const ConvertedItem second = ConvertStringItem(answer, position);
  EXPECT_EQ(second.value, "b,c");
  EXPECT_EQ(second.end, ItemEnd::kComma);
  const ConvertedItem third = ConvertStringItem(answer, position);
  EXPECT_EQ(third.value, "d");
  EXPECT_EQ(third.end, ItemEnd::kEndOfAnswer);
}

}  // namespace
}  // namespace kelto
