#include "host/kit/screen_title.h"

#include <array>
#include <cstdio>

namespace kelto {
namespace {

std::string PlainName(const std::string& name) {
  std::string plain;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x80) {
      plain += byte < 0x20 || byte == 0x7F ? '?' : name[i];
    } else if ((byte & 0xC0) != 0x80) {
      plain += '?';  // one for each character: its continuation bytes add none
    }
  }
  return plain;
}

// What the title may show of a name: no control character reaches a terminal through it.
std::string ShownName(const std::string& name) {
  std::string shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7F ? '?' : c;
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
  if (shown) title += dash + (unicode ? ShownName(shown->name) : PlainName(shown->name));
  if (page == 0) return title;
  title += dash + "page " + std::to_string(page);
  if (!shown) return title;
  const std::string of = shown->length ? " of " + ShortLength(*shown->length) : "";
  if (shown->count == 0) return title + dash + "past the end" + of;
  return title + dash + "bytes " + GroupedNumber(shown->first) + range +
         GroupedNumber(shown->first + shown->count - 1) + of;
}

}  // namespace kelto
