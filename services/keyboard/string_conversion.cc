/*
 * Cuts one string item out of an answer and reports what follows it. The position is shared by
 * reference through each step, so a caller can pass it on for the next item.
 */
#include "services/keyboard/string_conversion.h"

namespace kelto {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

void SkipBlanks(std::string_view answer, size_t& position) {
  while (position < answer.size() && IsBlank(answer[position])) ++position;
}

ItemEnd TakeItemEnd(std::string_view answer, size_t& position) {
  SkipBlanks(answer, position);
  if (position >= answer.size()) return ItemEnd::kEndOfAnswer;
  if (answer[position] == ',') {
    ++position;
    return ItemEnd::kComma;
  }
  // The position stays on the character that does not fit.
  return ItemEnd::kOther;
}

}  // namespace

ConvertedItem ConvertStringItem(std::string_view answer, size_t& position) {
  SkipBlanks(answer, position);
  ConvertedItem item;
  if (position < answer.size() && answer[position] == '"') {
    const size_t start = position + 1;
    const size_t close = answer.find('"', start);
    const size_t stop = close == std::string_view::npos ? answer.size() : close;
    item.value = std::string(answer.substr(start, stop - start));
    // For "a,b",c the closing quote is at 4, so position becomes 5; TakeItemEnd then takes the
    // comma and leaves 6.
    position = close == std::string_view::npos ? answer.size() : close + 1;
  } else {
    const size_t comma = answer.find(',', position);
    const size_t stop = comma == std::string_view::npos ? answer.size() : comma;
    std::string_view value = answer.substr(position, stop - position);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    item.value = std::string(value);
    // Stops on the comma itself, which TakeItemEnd must see to report kComma.
    position = stop;
  }
  item.end = TakeItemEnd(answer, position);
  return item;
}

}  // namespace kelto
