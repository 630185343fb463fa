// Turns the answer of a line input into one string item, as the input statement reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelto {

// What follows an item: the end of the answer, a comma (a further item), or anything else,
// which makes the answer not fit.
enum class ItemEnd { kEndOfAnswer, kComma, kOther };

struct ConvertedItem {
  std::string value;
  ItemEnd end;
};

// Reads a string item from `answer` at `position` and moves position past the item and the
// blanks and the comma after it. Leading blanks (space, tab, line feed) are skipped; a value
// that starts with a double quote runs to the next one (or the end) untrimmed; any other runs
// to the first comma with its trailing spaces removed.
ConvertedItem ConvertStringItem(std::string_view answer, size_t& position);

}  // namespace kelto
