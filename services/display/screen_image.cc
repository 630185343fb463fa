#include "services/display/screen_image.h"

#include <span>

#include "services/display/font.h"

namespace kelto {
namespace {

void RenderCanvas(const DisplayState& screen, ScreenImage& image) {
  std::array<Rgb, 16> colours;
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = RgbOfColourValue(screen.palette[i]);
  std::array<uint8_t, ScreenImage::kWidth> row;
  for (int y = 0; y < ScreenImage::kHeight; ++y) {
    screen.canvas.ReadRow(y, row.data());
    for (int x = 0; x < ScreenImage::kWidth; ++x) {
      image.pixels[static_cast<size_t>(y * ScreenImage::kWidth + x)] = colours[row[x] & 0x0F];
    }
  }
}

// The text screen fills the picture with cells as wide and as high as it allows: 8 × 14 at
// 80 × 25, twice as wide at 40 columns, 8 × 8 at 43 rows; what is left at the bottom is black.
// Text colours are those of the default palette; the blink bit is shown as no blinking.
void RenderText(const DisplayState& screen, ScreenImage& image) {
  const int columns = screen.columns;
  const int rows = screen.rows;
  const int cell_width = ScreenImage::kWidth / columns;
  const int cell_height = ScreenImage::kHeight / rows;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const TextCell cell = screen.text.Get(row, column);
      const std::span<const uint8_t> glyph = GlyphRows(cell.character, cell_height);
      const Rgb ink = RgbOfColourValue(kDefaultPalette[cell.attribute & 0x0F]);
      const Rgb paper = RgbOfColourValue(kDefaultPalette[(cell.attribute >> 4) & 0x07]);
      for (int y = 0; y < cell_height; ++y) {
        const uint8_t bits = glyph[static_cast<size_t>(y) * glyph.size() / cell_height];
        for (int x = 0; x < cell_width; ++x) {
          const bool set = (bits & (0x80 >> (x * 8 / cell_width))) != 0;
          const int px = (column - 1) * cell_width + x;
          const int py = (row - 1) * cell_height + y;
          image.pixels[static_cast<size_t>(py * ScreenImage::kWidth + px)] = set ? ink : paper;
        }
      }
    }
  }
}

}  // namespace

ScreenImage RenderScreen(const DisplayState& screen) {
  ScreenImage image;
  if (screen.mode == kGraphicsMode) {
    RenderCanvas(screen, image);
  } else {
    RenderText(screen, image);
  }
  return image;
}

}  // namespace kelto
