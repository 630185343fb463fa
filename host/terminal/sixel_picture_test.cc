/*
 * Decodes what SixelPicture writes and compares it pixel by pixel with the source. Decode moves a
 * pen of column, band and colour through the text and records the registers defined and the pixels
 * set. A pixel set twice fails there, and one never set is missing from the map, which is how the
 * test tells clear pixels from drawn ones.
 */
#include "host/terminal/sixel_picture.h"

#include <gtest/gtest.h>

#include <map>

namespace kelto {
namespace {

struct Decoded {
  int width = 0;
  int height = 0;
  std::map<int, Rgb> registers;
  std::map<std::pair<int, int>, int> pixels;  // (x, y) to register; absent: not drawn
};

// Leaves `at` on the first character that is no digit, which the caller looks at next.
int Number(const std::string& text, size_t& at) {
  int number = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    number = number * 10 + (text[at++] - '0');
  return number;
}

// Reads the sixel sequence as a terminal would.
Decoded Decode(const std::string& text) {
  Decoded decoded;
  EXPECT_EQ(text.substr(0, 2), "\x1BP");
  EXPECT_EQ(text.substr(text.size() - 2), "\x1B\\");
  // The parameters before the first 'q' are digits and semicolons, so it marks the start of the
  // picture data.
  size_t at = text.find('q') + 1;
  const size_t end = text.size() - 2;
  int x = 0;
  int band = 0;
  int colour = 0;
  while (at < end) {
    const char c = text[at];
    if (c == '"') {
      ++at;
      std::vector<int> numbers;
      for (;;) {
        numbers.push_back(Number(text, at));
        if (text[at] != ';') break;
        ++at;
      }
      EXPECT_EQ(numbers.size(), 4u);
      EXPECT_EQ(numbers[0], 1);
      EXPECT_EQ(numbers[1], 1);
      decoded.width = numbers[2];
      decoded.height = numbers[3];
    } else if (c == '#') {
      ++at;
      colour = Number(text, at);
      // With a semicolon the register is defined, as in "#1;2;0;0;67"; a bare "#1" only selects
      // it.
      if (text[at] == ';') {
        ++at;
        EXPECT_EQ(Number(text, at), 2);  // RGB
        std::array<int, 3> parts{};
        for (int& part : parts) {
          // Steps over the ';' on which the last Number stopped.
          ++at;
          part = Number(text, at);
        }
        decoded.registers[colour] = {static_cast<uint8_t>((parts[0] * 255 + 50) / 100),
                                     static_cast<uint8_t>((parts[1] * 255 + 50) / 100),
                                     static_cast<uint8_t>((parts[2] * 255 + 50) / 100)};
      }
    } else if (c == '$') {
      ++at;
      // The band stays the same: the next colour is laid over the same six rows.
      x = 0;
    } else if (c == '-') {
      ++at;
      x = 0;
      band += 6;
    } else {
      int count = 1;
      if (c == '!') {
        ++at;
        count = Number(text, at);
      }
      // Six bits above '?', the lowest for the top row: '~' is 126 - 63 = 63, all six rows.
      const int bits = text[at++] - '?';
      EXPECT_GE(bits, 0);
      EXPECT_LT(bits, 64);
      for (int i = 0; i < count; ++i, ++x) {
        for (int row = 0; row < 6; ++row) {
          if ((bits >> row) & 1) {
            EXPECT_EQ(decoded.pixels.count({x, band + row}), 0u) << "drawn twice";
            decoded.pixels[{x, band + row}] = colour;
          }
        }
      }
    }
  }
  return decoded;
}

TEST(SixelPicture, EveryPixelIsDrawnOnceInItsColour) {
  IndexedPicture picture;
  picture.width = 37;
  picture.height = 17;  // bands of six: the last one is cut
  picture.pixels.resize(37 * 17);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 37; ++x) {
      // Long runs and single pixels, three colours.
      picture.pixels[static_cast<size_t>(y * 37 + x)] =
          static_cast<uint8_t>(x < 20             ? 1
                               : (x + y) % 3 == 0 ? 0
                                                  : 15);
    }
  }
  picture.pixels[40] = kClearPixel;  // x 3 of the second row
  picture.palette[0] = {0, 0, 0};
  picture.palette[1] = {0, 0, 170};
  picture.palette[15] = {255, 255, 255};
  const std::string text = SixelPicture(picture);
  const Decoded decoded = Decode(text);
  EXPECT_EQ(decoded.width, 37);
  EXPECT_EQ(decoded.height, 17);
  // Only the colours used, each as near as percents come.
  EXPECT_EQ(decoded.registers.size(), 3u);
  // 170 is written as 67 percent, (17000 + 127) / 255, and read back as (67 * 255 + 50) / 100 =
  // 171.
  EXPECT_EQ(decoded.registers.at(1), (Rgb{0, 0, 171}));
  EXPECT_EQ(decoded.registers.at(15), (Rgb{255, 255, 255}));
  ASSERT_EQ(decoded.pixels.size(), 37u * 17u - 1);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 37; ++x) {
      if (picture.At(x, y) == kClearPixel) {
        EXPECT_EQ(decoded.pixels.count({x, y}), 0u) << "a clear pixel drawn";
        continue;
      }
      ASSERT_EQ(decoded.pixels.at({x, y}), picture.At(x, y)) << x << ", " << y;
    }
  }
  // A run of equal sixels is one count.
  EXPECT_NE(text.find("#1!20~"), std::string::npos);
  // Without its second row the column is 63 - 2 = 61, which is '|'. Three equal sixels are written
  // out, since a count pays from four on.
  EXPECT_NE(text.find("#1~~~|!16~"), std::string::npos);  // the clear pixel's column
}

}  // namespace
}  // namespace kelto
