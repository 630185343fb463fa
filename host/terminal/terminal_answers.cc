#include "host/terminal/terminal_answers.h"

#include <string_view>
#include <vector>

namespace kelto {
namespace {

std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers(1, 0);
  for (const char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 100'000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// The length of a whole answer at the start of `text`, or 0 when it is none (or not whole).
size_t TakeOne(std::string_view text, TerminalAnswers& answers) {
  if (text.starts_with("\x1B_G")) {
    const size_t end = text.find("\x1B\\");
    if (end == std::string_view::npos) return 0;
    if (text.substr(0, end).find(";OK") != std::string_view::npos) answers.kitty_graphics = true;
    return end + 2;
  }
  if (!text.starts_with("\x1B[")) return 0;
  size_t at = 2;
  while (at < text.size() && text[at] >= 0x30 && text[at] <= 0x3F) ++at;
  if (at == text.size()) return 0;
  const std::string_view parameters = text.substr(2, at - 2);
  const char final = text[at];
  if (final == 'c' && parameters.starts_with("?")) {
    for (const int number : Numbers(parameters.substr(1))) {
      if (number == 4) answers.sixel = true;
    }
    answers.device_attributes = true;
    return at + 1;
  }
  if (final == 'u' && parameters.starts_with("?")) {
    answers.kitty_keyboard = true;
    return at + 1;
  }
  if (final == 't' && parameters.starts_with("6;")) {
    const std::vector<int> numbers = Numbers(parameters);
    if (numbers.size() == 3) {
      answers.cell_height = numbers[1];
      answers.cell_width = numbers[2];
    }
    return at + 1;
  }
  return 0;
}

}  // namespace

void TakeAnswers(std::string& bytes, TerminalAnswers& answers) {
  std::string left;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t taken =
        bytes[at] == '\x1B' ? TakeOne(std::string_view(bytes).substr(at), answers) : 0;
    if (taken > 0) {
      at += taken;
    } else {
      left += bytes[at++];
    }
  }
  bytes = left;
}

}  // namespace kelto
