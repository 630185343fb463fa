#include "host/kit/screen_title.h"

#include <array>
#include <cstdio>

namespace kelto {
namespace {

// The length of the UTF-8 sequence at `at` that stands for a character outside ASCII, 0 where
// none does (a stray byte, an overlong or cut-short form, a surrogate, past U+10FFFF).
size_t Utf8SequenceAt(const std::string& text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || at + length > text.size()) return 0;
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  const uint32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// What the title may show of a name: no control character reaches a terminal through it, and a
// byte that is no part of a UTF-8 character (a name in another encoding) is a "?"; with
// `ascii_only`, so is every character outside ASCII.
std::string ShownName(const std::string& name, bool ascii_only) {
  std::string shown;
  for (size_t i = 0; i < name.size();) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 0x80) {
      const size_t length = Utf8SequenceAt(name, i);
      shown += length == 0 || ascii_only ? std::string("?") : name.substr(i, length);
      i += length == 0 ? 1 : length;
      continue;
    }
    shown += byte < 0x20 || byte == 0x7F ? '?' : name[i];
    ++i;
  }
  return shown;
}

}  // namespace

std::string GroupedNumber(uint64_t number) {
  std::string digits = std::to_string(number);
  for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, 1, ',');
  return digits;
}

std::string ShortLength(uint64_t length) {
  if (length < 1000) return std::to_string(length) + " B";
  constexpr std::array<const char*, 6> kUnits = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(length) / 1000;
  size_t unit = 0;
  // 999,960 bytes would round to "1000.0 KB": it is 1.0 MB.
  while (value >= 999.95 && unit + 1 < kUnits.size()) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

bool TitleWatch::Changed() {
  const uint16_t key_wait = screen_.key_wait;
  const uint32_t reads = shown_ == nullptr ? 0 : shown_->reads();
  if (looked_ && ((key_wait == 0 && page_ != 0) || (key_wait == page_ && reads == reads_))) {
    return false;
  }
  looked_ = true;
  page_ = key_wait;
  reads_ = reads;
  if (shown_ != nullptr) bytes_ = shown_->Get();
  return true;
}

std::string ScreenTitle(uint16_t page, const std::optional<ShownBytes>& shown,
                        TitleCharacters characters) {
  const bool unicode = characters == TitleCharacters::kUnicode;
  const std::string dash = unicode ? " \u2013 " : " - ";
  const std::string range = unicode ? "\u2013" : "-";
  std::string title = "kelto";
  if (shown) title += dash + ShownName(shown->name, !unicode);
  if (page == 0) return title;
  title += dash + "page " + std::to_string(page);
  if (!shown) return title;
  const std::string of = shown->length ? " of " + ShortLength(*shown->length) : "";
  if (shown->count == 0) return title + dash + "past the end" + of;
  return title + dash + "bytes " + GroupedNumber(shown->first) + range +
         GroupedNumber(shown->first + shown->count - 1) + of;
}

}  // namespace kelto
