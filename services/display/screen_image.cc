/*
 * Turns a DisplayState into pixels in a buffer that the caller provides. DrawScreenPicture picks
 * the canvas or the text grid by the screen's mode. The text goes cell by cell through DrawCell,
 * which DrawTextCell also uses, so a single redrawn cell matches the whole picture. Colours arrive
 * as a table of 16 pixels, so the same code serves every pixel type instantiated below.
 */
#include "services/display/screen_image.h"

#include <algorithm>
#include <span>
#include <type_traits>

#include "services/display/font.h"

namespace kelto {
namespace {

// `row` and `column` count from 1, and `pixels` is the picture's top left corner, not the cell's.
// The low four bits of the attribute choose the ink and the next three the paper: 1Eh gives ink 14
// on paper 1, and so does 9Eh, as bit 7 is masked off.
template <typename Pixel>
void DrawCell(const DisplayState& screen, int row, int column, TextCellSize cell,
              const std::array<Pixel, 16>& colours, Pixel* pixels, ptrdiff_t pitch) {
  const TextCell text = screen.text.Get(row, column);
  const std::span<const uint8_t> glyph = GlyphRows(text.character, cell.height);
  const Pixel ink = colours[text.attribute & 0x0F];
  const Pixel paper = colours[(text.attribute >> 4) & 0x07];
  for (int y = 0; y < cell.height; ++y) {
    const uint8_t bits = glyph[static_cast<size_t>(y) * glyph.size() / cell.height];
    Pixel* out = pixels + ((row - 1) * cell.height + y) * pitch + (column - 1) * cell.width;
    for (int x = 0; x < cell.width; ++x) {
      // At 40 columns a cell is 16 pixels wide, so x = 0 and 1 both test 80h and x = 15 tests 01h.
      out[x] = (bits & (0x80 >> (x * 8 / cell.width))) != 0 ? ink : paper;
    }
  }
}

template <typename Pixel>
void DrawText(const DisplayState& screen, const std::array<Pixel, 16>& colours, Pixel* pixels,
              ptrdiff_t pitch) {
  const int columns = screen.columns;
  const int rows = screen.rows;
  const TextCellSize cell = TextCellSizeOf(screen);
  // The division in TextCellSizeOf can leave rows over: 43 rows of 8 pixels end at 344, so 344 to
  // 349 are filled here.
  for (int y = rows * cell.height; y < kCanvasHeight; ++y) {
    std::fill_n(pixels + y * pitch, kCanvasWidth, colours[0]);
  }
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      DrawCell(screen, row, column, cell, colours, pixels, pitch);
    }
  }
}

}  // namespace

ScreenColours<uint8_t> ColourNumbers() {
  ScreenColours<uint8_t> numbers;
  for (size_t i = 0; i < 16; ++i) numbers.canvas[i] = numbers.text[i] = static_cast<uint8_t>(i);
  return numbers;
}

TextCellSize TextCellSizeOf(const DisplayState& screen) {
  // The lower bound of 1 prevents a division by zero.
  return {kCanvasWidth / std::max<int>(1, screen.columns),
          kCanvasHeight / std::max<int>(1, screen.rows)};
}

template <typename Pixel>
void DrawCanvasPicture(const DisplayState& screen, const std::array<Pixel, 16>& colours,
                       Pixel* pixels, ptrdiff_t pitch) {
  bool numbers = false;
  if constexpr (std::is_same_v<Pixel, uint8_t>) numbers = colours == ColourNumbers().canvas;
  std::array<uint8_t, kCanvasWidth> row;
  for (int y = 0; y < kCanvasHeight; ++y) {
    // Rows must be drawn from the top down, because an equal row is copied from the finished
    // output above it.
    Pixel* out = pixels + y * pitch;
    // A row like the one above is that row's copy (a bit cell's rows, the blank ones).
    if (y > 0 && screen.canvas.RowsAlike(y, y - 1)) {
      std::copy_n(out - pitch, kCanvasWidth, out);
      continue;
    }
    if constexpr (std::is_same_v<Pixel, uint8_t>) {
      if (numbers) {
        // The colour numbers themselves: the canvas's row as it is.
        screen.canvas.ReadRow(y, out);
        continue;
      }
    }
    screen.canvas.ReadRow(y, row.data());
    for (int x = 0; x < kCanvasWidth; ++x) out[x] = colours[row[x] & 0x0F];
  }
}

template <typename Pixel>
void DrawScreenPicture(const DisplayState& screen, const ScreenColours<Pixel>& colours,
                       Pixel* pixels, ptrdiff_t pitch) {
  if (screen.mode == kGraphicsMode) {
    DrawCanvasPicture(screen, colours.canvas, pixels, pitch);
  } else {
    DrawText(screen, colours.text, pixels, pitch);
  }
}

template <typename Pixel>
void DrawTextCell(const DisplayState& screen, int row, int column,
                  const ScreenColours<Pixel>& colours, Pixel* pixels, ptrdiff_t pitch) {
  DrawCell(screen, row, column, TextCellSizeOf(screen), colours.text, pixels, pitch);
}

// The templates' bodies are visible only here, so a further pixel type needs its instantiation
// here to link.
template void DrawScreenPicture(const DisplayState&, const ScreenColours<uint8_t>&, uint8_t*,
                                ptrdiff_t);
template void DrawScreenPicture(const DisplayState&, const ScreenColours<uint32_t>&, uint32_t*,
                                ptrdiff_t);
template void DrawScreenPicture(const DisplayState&, const ScreenColours<Rgb>&, Rgb*, ptrdiff_t);
template void DrawCanvasPicture(const DisplayState&, const std::array<uint8_t, 16>&, uint8_t*,
                                ptrdiff_t);
template void DrawTextCell(const DisplayState&, int, int, const ScreenColours<uint32_t>&, uint32_t*,
                           ptrdiff_t);

ScreenImage RenderScreen(const DisplayState& screen) {
  ScreenImage image;
  DrawScreenPicture(screen, ScreenColoursOf<Rgb>(screen, [](Rgb rgb) { return rgb; }),
                    image.pixels.data(), ScreenImage::kWidth);
  return image;
}

}  // namespace kelto
