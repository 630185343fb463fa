/*
 * Graphics mode looks each canvas pixel up in the state's own palette; text mode paints the grid
 * cell by cell and lays the cursor over it. DrawScreen and DrawCursorCell share the cell size, the
 * clamped cursor position and DrawTextCell, so a repainted cell matches a full drawing. Nothing is
 * kept between calls: DrawCursorCell needs a buffer that DrawScreen has already filled for the
 * same state.
 */
#include "host/window/screen_pixels.h"

#include <algorithm>
#include <array>
#include <span>

#include "services/display/font.h"
#include "services/display/screen_image.h"

namespace kelto {
namespace {

// Each channel is widened to unsigned before its shift, and alpha is fixed at opaque: red, green
// and blue of 0xAA give 0xFFAAAAAA.
constexpr uint32_t Argb(Rgb rgb) {
  return 0xFF000000u | uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue;
}

// Text mode takes its colours from the default palette, so a change to screen.palette shows in
// DrawCanvas alone.
constexpr std::array<uint32_t, 16> kTextColours = [] {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = Argb(RgbOfColourValue(kDefaultPalette[i]));
  return colours;
}();

struct CellSize {
  int width;
  int height;
};

// 80 × 25 gives cells of 8 × 14, 40 × 43 gives 16 × 8. A grid size of 0 counts as 1, to keep the
// division defined.
CellSize TextCellSize(const DisplayState& screen) {
  return {kCanvasWidth / std::max<int>(1, screen.columns),
          kCanvasHeight / std::max<int>(1, screen.rows)};
}

void DrawCanvas(const DisplayState& screen, uint32_t* pixels, int pitch) {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = Argb(RgbOfColourValue(screen.palette[i]));
  for (int y = 0; y < kCanvasHeight; ++y) {
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < kCanvasWidth; ++x) row[x] = colours[screen.canvas.Get(x, y) & 0x0F];
  }
}

void DrawTextCell(const DisplayState& screen, int row, int column, CellSize cell, uint32_t* pixels,
                  int pitch) {
  const TextCell text = screen.text.Get(row, column);
  const std::span<const uint8_t> glyph = GlyphRows(text.character, cell.height);
  const uint32_t ink = kTextColours[text.attribute & 0x0F];
  // Three bits only, which leaves out the blink bit: 0x8C is ink 12 on paper 0.
  const uint32_t paper = kTextColours[(text.attribute >> 4) & 0x07];
  for (int y = 0; y < cell.height; ++y) {
    // As y stays below cell.height, the index stays below glyph.size(), whatever the stretch.
    const uint8_t bits = glyph[static_cast<size_t>(y) * glyph.size() / cell.height];
    uint32_t* out = pixels + static_cast<ptrdiff_t>((row - 1) * cell.height + y) * pitch +
                    (column - 1) * cell.width;
    for (int x = 0; x < cell.width; ++x) {
      // In a cell 16 wide, x of 0 and 1 both test 0x80, and 15 tests 0x01.
      out[x] = (bits & (0x80 >> (x * 8 / cell.width))) != 0 ? ink : paper;
    }
  }
}

// The cell the cursor stands in. In the column after the last (the deferred wrap) it stands in
// the last.
struct CursorCell {
  int row;
  int column;
};
CursorCell CursorCellOf(const DisplayState& screen) {
  return {std::clamp<int>(screen.cursor_row, 1, screen.rows),
          std::clamp<int>(screen.cursor_column, 1, screen.columns)};
}

// As the screenshots draw it: cells as large as the grid allows, glyph rows and columns
// stretched to them, black below the last row; the blink bit shows no blinking.
void DrawText(const DisplayState& screen, uint32_t* pixels, int pitch) {
  const int columns = screen.columns;
  const int rows = screen.rows;
  const CellSize cell = TextCellSize(screen);
  // 43 rows of 8 end at 344, leaving 344 to 349 to blacken; 25 rows of 14 leave none.
  for (int y = rows * cell.height; y < kCanvasHeight; ++y) {
    std::fill_n(pixels + static_cast<ptrdiff_t>(y) * pitch, kCanvasWidth, kTextColours[0]);
  }
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      DrawTextCell(screen, row, column, cell, pixels, pitch);
    }
  }
}

// In the colour of the characters of its cell, as the display draws it.
void DrawCursor(const DisplayState& screen, CursorRows rows, uint32_t* pixels, int pitch) {
  const CellSize cell = TextCellSize(screen);
  const auto [row, column] = CursorCellOf(screen);
  const uint32_t ink = kTextColours[screen.text.Get(row, column).attribute & 0x0F];
  for (int y = rows.first; y <= rows.last; ++y) {
    uint32_t* out = pixels + static_cast<ptrdiff_t>((row - 1) * cell.height + y) * pitch +
                    (column - 1) * cell.width;
    std::fill_n(out, cell.width, ink);
  }
}

}  // namespace

CursorRows ShownCursorRows(const DisplayState& screen) {
  if (screen.mode == kGraphicsMode || !screen.cursor_visible) return {};
  return CursorRowsOf(screen.cursor_shape, TextCellSize(screen).height);
}

PixelRect DrawCursorCell(const DisplayState& screen, bool cursor_lit, uint32_t* pixels, int pitch) {
  const CellSize cell = TextCellSize(screen);
  const auto [row, column] = CursorCellOf(screen);
  // Painting the cell first wipes a cursor drawn earlier, so an unlit call needs no more. The mode
  // is not checked here: callers must be in text mode.
  DrawTextCell(screen, row, column, cell, pixels, pitch);
  const CursorRows cursor = ShownCursorRows(screen);
  if (cursor_lit && !cursor.empty()) DrawCursor(screen, cursor, pixels, pitch);
  return {(column - 1) * cell.width, (row - 1) * cell.height, cell.width, cell.height};
}

void DrawScreen(const DisplayState& screen, bool cursor_lit, uint32_t* pixels, int pitch) {
  if (screen.mode == kGraphicsMode) {
    DrawCanvas(screen, pixels, pitch);
    return;
  }
  DrawText(screen, pixels, pitch);
  const CursorRows cursor = ShownCursorRows(screen);
  if (cursor_lit && !cursor.empty()) DrawCursor(screen, cursor, pixels, pitch);
}

}  // namespace kelto
