// The canvas of mode 9 as a picture of the terminal's own pixels: scaled by nearest neighbour to
// the size it is shown at, so that every pixel is one of the sixteen colours of the palette and
// the terminal has nothing left to resample, blend or dither.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/kit/picture_fit.h"
#include "services/display/display_state.h"
#include "services/display/screen_image.h"

namespace kelto {

// A pixel that the picture leaves clear: what the terminal shows beneath it stays in sight.
inline constexpr uint8_t kClearPixel = 16;

// Colour numbers (or kClearPixel), row by row from the top, with the colours they stand for.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::array<Rgb, 16> palette{};

  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // Sets the pixels of a rectangle, cut at the picture's edges.
  void Fill(int x, int y, int columns, int rows, uint8_t colour);
  bool operator==(const IndexedPicture&) const = default;
};

// The canvas's colour numbers, 640 × 350 row by row, with the text cells that hold a character
// in the background colour: the terminal shows their characters as text, which its own font
// draws better than a scaled glyph.
std::vector<uint8_t> CanvasBesideTexts(const DisplayState& screen);

// The canvas beside its texts at width × height: each pixel takes the canvas pixel under its
// centre, so that a bit cell of 3 × 4 pixels keeps at least one pixel while the picture is at least
// 214 × 88.
IndexedPicture ScaleCanvas(const DisplayState& screen, PixelSize size);

}  // namespace kelto
