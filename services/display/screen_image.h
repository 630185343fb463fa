// The screen as a picture of 640 × 350 pixels, as the display would show it: in mode 9 the
// canvas through the palette, in the text mode the text grid drawn with the character font.
// Every picture of the screen is drawn here, in the pixels its user wants them in (colour
// numbers, RGB, a window's ARGB); it decides nothing the display rules decide.
#pragma once

#include <array>
#include <cstddef>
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

// The pixels that the colour numbers of the picture stand for: those of the palette for the
// canvas of mode 9, those of the default palette for the text, whose colours the palette does
// not change.
template <typename Pixel>
struct ScreenColours {
  std::array<Pixel, 16> canvas{};
  std::array<Pixel, 16> text{};
};

// The colours through `of`, a function from Rgb to Pixel.
template <typename Pixel, typename Of>
ScreenColours<Pixel> ScreenColoursOf(const DisplayState& screen, Of of) {
  ScreenColours<Pixel> colours;
  for (size_t i = 0; i < 16; ++i) {
    colours.canvas[i] = of(RgbOfColourValue(screen.palette[i]));
    colours.text[i] = of(RgbOfColourValue(kDefaultPalette[i]));
  }
  return colours;
}

// The colour numbers themselves, for a picture with a palette of its own.
ScreenColours<uint8_t> ColourNumbers();

// The pixels of a text cell: as large as the grid allows, 8 × 14 at 80 × 25, twice as wide at
// 40 columns, 8 × 8 at 43 rows.
struct TextCellSize {
  int width;
  int height;
};
TextCellSize TextCellSizeOf(const DisplayState& screen);

// The whole screen into `pixels`, `pitch` pixels a row: the text screen's cells with their glyph
// rows and columns stretched to them and black below the last row; the blink bit shows no
// blinking.
template <typename Pixel>
void DrawScreenPicture(const DisplayState& screen, const ScreenColours<Pixel>& colours,
                       Pixel* pixels, ptrdiff_t pitch);

// The canvas of mode 9 alone, whatever the mode.
template <typename Pixel>
void DrawCanvasPicture(const DisplayState& screen, const std::array<Pixel, 16>& colours,
                       Pixel* pixels, ptrdiff_t pitch);

// Only the text cell at `row`, `column` (from 1), as DrawScreenPicture draws it there.
template <typename Pixel>
void DrawTextCell(const DisplayState& screen, int row, int column,
                  const ScreenColours<Pixel>& colours, Pixel* pixels, ptrdiff_t pitch);

extern template void DrawScreenPicture(const DisplayState&, const ScreenColours<uint8_t>&, uint8_t*,
                                       ptrdiff_t);
extern template void DrawScreenPicture(const DisplayState&, const ScreenColours<uint32_t>&,
                                       uint32_t*, ptrdiff_t);
extern template void DrawScreenPicture(const DisplayState&, const ScreenColours<Rgb>&, Rgb*,
                                       ptrdiff_t);
extern template void DrawCanvasPicture(const DisplayState&, const std::array<uint8_t, 16>&,
                                       uint8_t*, ptrdiff_t);
extern template void DrawTextCell(const DisplayState&, int, int, const ScreenColours<uint32_t>&,
                                  uint32_t*, ptrdiff_t);

struct ScreenImage {
  static constexpr int kWidth = kCanvasWidth;
  static constexpr int kHeight = kCanvasHeight;
  std::vector<Rgb> pixels = std::vector<Rgb>(kWidth * kHeight);  // row by row from the top
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y * kWidth + x)]; }
};

ScreenImage RenderScreen(const DisplayState& screen);

}  // namespace kelto
