// The characters a host's keyboard layout or input method types, as the PC types them: each
// character that code page 437 has becomes its code, typed as a PC user types any character,
// Alt held while the code is typed on the keypad. Plain C++ over the PC's tables, for every
// display (the window, the terminal, the web page).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/kit/pc_key.h"
#include "services/display/code_page_437.h"

namespace kelto {

namespace typed_character_detail {

struct CodeOfPoint {
  char32_t point;
  uint8_t code;
};

// Codes 20h to FFh by their code points, sorted, so that each is found in a few steps. The
// glyphs of the control codes 1 to 1Fh are pictures on the screen, not characters a key types:
// a layout's arrow or bullet is no Ctrl key.
inline constexpr std::array<CodeOfPoint, 0xE0> kCodesByPoint = [] {
  std::array<CodeOfPoint, 0xE0> codes{};
  for (size_t code = 0x20; code <= 0xFF; ++code) {
    codes[code - 0x20] = {kCodePage437[code], static_cast<uint8_t>(code)};
  }
  std::sort(codes.begin(), codes.end(), [](const CodeOfPoint& a, const CodeOfPoint& b) {
    return a.point < b.point || (a.point == b.point && a.code < b.code);
  });
  return codes;
}();

// The keypad digits 0 to 9.
inline constexpr std::array<PcKey, 10> kKeypadDigits = {
    pc_key::kKeypad0, pc_key::kKeypad1, pc_key::kKeypad2, pc_key::kKeypad3, pc_key::kKeypad4,
    pc_key::kKeypad5, pc_key::kKeypad6, pc_key::kKeypad7, pc_key::kKeypad8, pc_key::kKeypad9};

}  // namespace typed_character_detail

// The code page 437 code of a typed character, 20h to FFh (FFh the no-break space); none for a
// character the code page lacks and for the control codes.
constexpr std::optional<uint8_t> CodePage437Of(char32_t point) {
  using typed_character_detail::CodeOfPoint;
  using typed_character_detail::kCodesByPoint;
  const auto* found = std::lower_bound(
      kCodesByPoint.begin(), kCodesByPoint.end(), point,
      [](const CodeOfPoint& entry, char32_t wanted) { return entry.point < wanted; });
  if (found == kCodesByPoint.end() || found->point != point) return std::nullopt;
  return found->code;
}

// The bytes that type `code` on the PC: left Alt down, the code's decimal digits on the keypad
// (no leading zeros), left Alt up. The BIOS stores the character when the last Alt goes up, so
// the caller lets go of a right Alt that is held first.
inline std::vector<uint8_t> AltNumpadBytes(uint8_t code) {
  std::vector<uint8_t> bytes = MakeBytes(pc_key::kLeftAlt);
  bool leading = true;
  for (int divisor = 100; divisor > 0; divisor /= 10) {
    const int digit = (code / divisor) % 10;
    if (leading && digit == 0 && divisor > 1) continue;
    leading = false;
    const PcKey key = typed_character_detail::kKeypadDigits[static_cast<size_t>(digit)];
    for (const uint8_t byte : MakeBytes(key)) bytes.push_back(byte);
    for (const uint8_t byte : BreakBytes(key)) bytes.push_back(byte);
  }
  for (const uint8_t byte : BreakBytes(pc_key::kLeftAlt)) bytes.push_back(byte);
  return bytes;
}

// The code points of UTF-8 text; a malformed sequence counts as U+FFFD, which no code page
// 437 code has.
inline std::vector<char32_t> CodePointsOfUtf8(std::string_view text) {
  std::vector<char32_t> points;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    char32_t point = length == 1   ? lead
                     : length == 2 ? lead & 0x1F
                     : length == 3 ? lead & 0x0F
                                   : lead & 0x07;
    bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      point = (point << 6) | (next & 0x3F);
    }
    if (!valid) {
      points.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    points.push_back(point);
    i += static_cast<size_t>(length);
  }
  return points;
}

}  // namespace kelto
