// A page as a picture of the screen shows it, for the end-to-end tests.
#pragma once

#include <cstddef>
#include <string>

#include "services/display/screen_image.h"

namespace kelto::testing {

inline constexpr size_t kPageSize = 572;  // the bytes of one block
inline constexpr Rgb kBlack{0, 0, 0};     // a 1 bit
inline constexpr Rgb kBlue{0, 0, 170};    // a 0 bit
// Of a block's bytes, those a page lets be seen: the first line is covered by the second.
inline constexpr size_t kFirstVisibleByte = 11;  // offset in the block

// The bytes at offsets 11 to 571 of the page's block, as its cells show them; a cell that is
// neither black nor blue reads as "?" for its whole byte.
inline std::string VisibleBytes(const ScreenImage& page) {
  std::string bytes;
  for (size_t offset = kFirstVisibleByte; offset < kPageSize; ++offset) {
    const int line = static_cast<int>(offset / 11);
    const int top = 1 + 4 * (line - 1);
    const int pen_x = 10 + 24 * static_cast<int>(offset % 11);
    int value = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const Rgb cell = page.At(pen_x + 25 - 3 * bit, top + 1);
      if (cell == kBlack) {
        value |= 1 << bit;
      } else if (!(cell == kBlue)) {
        value = '?';
        break;
      }
    }
    bytes += static_cast<char>(value);
  }
  return bytes;
}

}  // namespace kelto::testing
