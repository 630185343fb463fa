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

// A string of the terminal's (APC or DCS) up to its ST: its length, or 0 while it is not whole.
size_t StringLength(std::string_view text) {
  const size_t end = text.find("\x1B\\", 2);
  return end == std::string_view::npos ? 0 : end + 2;
}

// The length of a whole answer at the start of `text`, or 0 when it is none (or not whole).
size_t TakeOne(std::string_view text, TerminalAnswers& answers) {
  if (text.starts_with("\x1B_G")) {
    const size_t length = StringLength(text);
    if (length > 0 && text.substr(0, length).find(";OK") != std::string_view::npos) {
      answers.kitty_graphics = true;
    }
    return length;
  }
  if (text.starts_with("\x1BP")) {
    // DECRQSS: DCS 1 $ r Ps SP q ST for a valid request, DCS 0 $ r ST for one it does not know.
    const size_t length = StringLength(text);
    const std::string_view body = text.substr(2, length >= 4 ? length - 4 : 0);
    if (length > 0 && body.starts_with("1$r") && body.ends_with(" q")) {
      const std::vector<int> numbers = Numbers(body.substr(3, body.size() - 5));
      if (numbers.size() == 1 && numbers[0] <= 6) answers.cursor_style = numbers[0];
    } else if (length > 0 && body.starts_with("1$r") && body.ends_with("m")) {
      // The SGR in force, its colour with colons or semicolons, with or without the colour
      // space's empty field: 48:2::1:2:3, 48;2;1;2;3.
      const std::string_view sgr = body.substr(3);
      answers.keeps_direct_colour = sgr.find("48:2::1:2:3") != std::string_view::npos ||
                                    sgr.find("48:2:1:2:3") != std::string_view::npos ||
                                    sgr.find("48;2;1;2;3") != std::string_view::npos;
    } else if (length > 0 && body.starts_with(">|")) {
      // XTVERSION: DCS > | name ST.
      answers.version = std::string(body.substr(2, 64));
    }
    return length;
  }
  if (!text.starts_with("\x1B[")) return 0;
  size_t at = 2;
  while (at < text.size() && text[at] >= 0x30 && text[at] <= 0x3F) ++at;
  if (at == text.size()) return 0;
  const std::string_view parameters = text.substr(2, at - 2);
  const char final = text[at];
  if (final == 'c' && parameters.starts_with(">")) {
    answers.kind = Numbers(parameters.substr(1))[0];
    return at + 1;
  }
  if (final == 'c' && parameters.starts_with("?")) {
    for (const int number : Numbers(parameters.substr(1))) {
      if (number == 4) answers.sixel = true;
    }
    ++answers.device_attributes;
    return at + 1;
  }
  if (final == 'u' && parameters.starts_with("?")) {
    answers.kitty_keyboard = true;
    return at + 1;
  }
  if (final == 'S' && parameters.starts_with("?")) {
    // XTSMGRAPHICS: CSI ? 2 ; 0 ; width ; height S tells the sixel size; other items and
    // failures tell nothing.
    const std::vector<int> numbers = Numbers(parameters.substr(1));
    if (numbers.size() == 4 && numbers[0] == 2 && numbers[1] == 0) {
      answers.sixel_max_width = numbers[2];
      answers.sixel_max_height = numbers[3];
    }
    return at + 1;
  }
  if (final == 't') {
    const std::vector<int> numbers = Numbers(parameters);
    if (numbers.size() == 3 && numbers[0] == 6) {
      answers.cell_height = numbers[1];
      answers.cell_width = numbers[2];
    } else if (numbers.size() == 3 && numbers[0] == 4) {
      answers.area_height = numbers[1];
      answers.area_width = numbers[2];
    }
    return numbers[0] == 4 || numbers[0] == 6 ? at + 1 : 0;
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
      answers.answered = true;
      at += taken;
    } else {
      left += bytes[at++];
    }
  }
  bytes = left;
}

}  // namespace kelto
