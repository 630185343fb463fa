// The screen as a picture of 640 × 350 RGB pixels, as the display would show it: in mode 9 the
// canvas through the palette, in the text mode the text grid drawn with the character font.
// Screenshots and presenters start from it; it decides nothing the display rules decide.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "services/display/display_state.h"

namespace kelto {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  constexpr bool operator==(const Rgb&) const = default;
};

// A six-bit EGA colour value: bits 0, 1, 2 add two thirds of blue, green, red, and bits 3, 4, 5
// one third each.
constexpr Rgb RgbOfColourValue(uint8_t value) {
  const auto level = [value](int two_thirds_bit, int one_third_bit) {
    return static_cast<uint8_t>(((value >> two_thirds_bit) & 1) * 170 +
                                ((value >> one_third_bit) & 1) * 85);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

struct ScreenImage {
  static constexpr int kWidth = kCanvasWidth;
  static constexpr int kHeight = kCanvasHeight;
  std::vector<Rgb> pixels = std::vector<Rgb>(kWidth * kHeight);  // row by row from the top
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y * kWidth + x)]; }
};

ScreenImage RenderScreen(const DisplayState& screen);

}  // namespace kelto
