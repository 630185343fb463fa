/*
 * Turns the display state into ARGB pixels, either the whole screen or the cursor's cell alone.
 * Both paths convert the colours, draw the picture without a cursor, and then lay the cursor over
 * it if it is lit and ShownCursorRows gives any rows. They share CursorCellOf and DrawCursor, so a
 * blink redrawn by cell matches a full redraw.
 */
#include "host/window/screen_pixels.h"

#include <algorithm>
#include <array>

#include "services/display/screen_image.h"

namespace kelto {
namespace {

// Alpha is always full: red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
constexpr uint32_t Argb(Rgb rgb) {
  return 0xFF000000u | uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue;
}

ScreenColours<uint32_t> ArgbColours(const DisplayState& screen) {
  return ScreenColoursOf<uint32_t>(screen, Argb);
}

// The cell the cursor stands in. In the column after the last (the deferred wrap) it stands in
// the last.
struct CursorCell {
  int row;
  int column;
};
// Rows and columns count from 1. The clamp also keeps the text lookup and the pixel writes inside
// the screen: on 80 columns, column 81 becomes 80.
CursorCell CursorCellOf(const DisplayState& screen) {
  return {std::clamp<int>(screen.cursor_row, 1, screen.rows),
          std::clamp<int>(screen.cursor_column, 1, screen.columns)};
}

// In the colour of the characters of its cell, as the display draws it.
void DrawCursor(const DisplayState& screen, const ScreenColours<uint32_t>& colours, CursorRows rows,
                uint32_t* pixels, int pitch) {
  const TextCellSize cell = TextCellSizeOf(screen);
  const auto [row, column] = CursorCellOf(screen);
  // The low four bits of the attribute pick the character's colour.
  const uint32_t ink = colours.text[screen.text.Get(row, column).attribute & 0x0F];
  // The last row is drawn too: rows 11 to 12 are two lines.
  for (int y = rows.first; y <= rows.last; ++y) {
    uint32_t* out = pixels + static_cast<ptrdiff_t>((row - 1) * cell.height + y) * pitch +
                    (column - 1) * cell.width;
    std::fill_n(out, cell.width, ink);
  }
}

}  // namespace

CursorRows ShownCursorRows(const DisplayState& screen) {
  if (screen.mode == kGraphicsMode || !screen.cursor_visible) return {};
  return CursorRowsOf(screen.cursor_shape, TextCellSizeOf(screen).height);
}

PixelRect DrawCursorCell(const DisplayState& screen, bool cursor_lit, uint32_t* pixels, int pitch) {
  const ScreenColours<uint32_t> colours = ArgbColours(screen);
  const TextCellSize cell = TextCellSizeOf(screen);
  const auto [row, column] = CursorCellOf(screen);
  // Redrawing the character first is what wipes a cursor lit before; an unlit one needs no more.
  DrawTextCell(screen, row, column, colours, pixels, pitch);
  const CursorRows cursor = ShownCursorRows(screen);
  if (cursor_lit && !cursor.empty()) DrawCursor(screen, colours, cursor, pixels, pitch);
  return {(column - 1) * cell.width, (row - 1) * cell.height, cell.width, cell.height};
}

void DrawScreen(const DisplayState& screen, bool cursor_lit, uint32_t* pixels, int pitch) {
  const ScreenColours<uint32_t> colours = ArgbColours(screen);
  DrawScreenPicture(screen, colours, pixels, pitch);
  const CursorRows cursor = ShownCursorRows(screen);
  if (cursor_lit && !cursor.empty()) DrawCursor(screen, colours, cursor, pixels, pitch);
}

}  // namespace kelto
