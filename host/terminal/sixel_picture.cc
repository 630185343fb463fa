#include "host/terminal/sixel_picture.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace kelto {
namespace {

constexpr int kBandRows = 6;

// A colour's part in percent, as sixel colour registers take it.
int Percent(uint8_t level) {
  return (level * 100 + 127) / 255;
}

// Numbers parted by ';'.
void AppendNumbers(std::initializer_list<int> numbers, std::string& out) {
  bool first = true;
  for (const int number : numbers) {
    if (!first) out += ';';
    first = false;
    out += std::to_string(number);
  }
}

// `count` sixels of one value, as '!' and a count where that is shorter.
void AppendRun(char sixel, int count, std::string& out) {
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

}  // namespace

std::string SixelPicture(const IndexedPicture& picture) {
  const int width = picture.width;
  // Aspect 1:1 and every pixel drawn: P2 = 1 leaves the pixels of no colour as they were.
  std::string out = "\x1BP0;1;0q\"1;1;";
  AppendNumbers({width, picture.height}, out);
  std::array<bool, 16> used{};
  for (const uint8_t colour : picture.pixels) {
    if (colour < used.size()) used[colour] = true;
  }
  for (size_t colour = 0; colour < used.size(); ++colour) {
    if (!used[colour]) continue;
    const Rgb rgb = picture.palette[colour];
    out += '#';
    AppendNumbers(
        {static_cast<int>(colour), 2, Percent(rgb.red), Percent(rgb.green), Percent(rgb.blue)},
        out);
  }
  // For each colour of a band, the six bits of each column: which of its rows have it.
  std::vector<std::array<uint8_t, 16>> bits(static_cast<size_t>(width));
  for (int top = 0; top < picture.height; top += kBandRows) {
    std::array<bool, 16> in_band{};
    for (auto& column : bits) column.fill(0);
    for (int row = top; row < std::min(top + kBandRows, picture.height); ++row) {
      const uint8_t bit = static_cast<uint8_t>(1 << (row - top));
      const uint8_t* pixels = &picture.pixels[static_cast<size_t>(row * width)];
      for (int x = 0; x < width; ++x) {
        const uint8_t colour = pixels[x];
        if (colour >= in_band.size()) continue;  // clear
        bits[static_cast<size_t>(x)][colour] |= bit;
        in_band[colour] = true;
      }
    }
    if (top > 0) out += '-';
    bool first = true;
    for (size_t colour = 0; colour < in_band.size(); ++colour) {
      if (!in_band[colour]) continue;
      if (!first) out += '$';  // back to the band's first column for the next colour
      first = false;
      out += '#';
      out += std::to_string(colour);
      // The columns after the colour's last one need nothing.
      int end = width;
      while (end > 0 && bits[static_cast<size_t>(end - 1)][colour] == 0) --end;
      int x = 0;
      while (x < end) {
        const uint8_t value = bits[static_cast<size_t>(x)][colour];
        int run = 1;
        while (x + run < end && bits[static_cast<size_t>(x + run)][colour] == value) ++run;
        AppendRun(static_cast<char>('?' + value), run, out);
        x += run;
      }
    }
  }
  out += "\x1B\\";
  return out;
}

}  // namespace kelto
