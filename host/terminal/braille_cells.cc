#include "host/terminal/braille_cells.h"

#include <algorithm>
#include <array>

#include "host/terminal/screen_cells.h"
#include "services/display/code_page_437.h"
#include "services/display/screen_image.h"

namespace kelto {
namespace {

bool IsText(const DisplayState& screen, int row, int column) {
  return row >= 1 && row <= screen.rows && column >= 1 && column <= screen.columns &&
         !IsBlankCharacter(screen.text.Get(row, column).character);
}

// A blank between two characters belongs to the text around it: no dot shows through a word's
// gaps.
bool InText(const DisplayState& screen, int row, int column) {
  return IsText(screen, row, column) ||
         (IsText(screen, row, column - 1) && IsText(screen, row, column + 1));
}

}  // namespace

void BrailleCells(const DisplayState& screen, int first_row, CellFrame& frame) {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = Packed(RgbOfColourValue(screen.palette[i]));
  }
  const uint8_t paper_number = kBackgroundColour;
  const uint32_t paper = colours[paper_number];
  for (int row = 0; row < frame.rows(); ++row) {
    for (int column = 0; column < frame.columns(); ++column) {
      frame.At(column, row) = Cell::Text(U' ', paper, paper);
    }
  }

  for (int row = 0; row < kBrailleRows; ++row) {
    for (int column = 0; column < kBrailleColumns; ++column) {
      // Each dot is its bit cell's centre pixel; a pixel under a character is the character's
      // paper. The ink is the colour most of the raised dots have.
      int pattern = 0;
      std::array<int, 16> counts{};
      for (int down = 0; down < 4; ++down) {
        for (int across = 0; across < 2; ++across) {
          const int x = kBitCellsLeft + kBitCellWidth * (2 * column + across) + 1;
          const int y = kBitCellsTop + kBitCellHeight * (4 * row + down) + 1;
          if (x >= kCanvasWidth || y >= kCanvasHeight) continue;
          const int text_row = y / screen.cell_height + 1;
          if (IsText(screen, text_row, x / kCellWidth + 1)) continue;
          const uint8_t number = screen.canvas.Get(x, y) & 0x0F;
          if (number == paper_number) continue;
          pattern |= BrailleDot(across, down);
          ++counts[number];
        }
      }
      if (pattern == 0) continue;
      const auto ink = std::max_element(counts.begin(), counts.end()) - counts.begin();
      frame.At(kBrailleFirstColumn + column, row) =
          Cell::Text(kBrailleBlank + static_cast<char32_t>(pattern), colours[ink], paper);
    }
  }

  // The texts where the PC has them: text row r in the terminal's row r - first_row.
  const uint32_t ink = colours[kTextColour];
  for (int row = first_row; row <= screen.rows && row - first_row < frame.rows(); ++row) {
    const int columns = std::min<int>(screen.columns, frame.columns());
    for (int column = 1; column <= columns; ++column) {
      if (!InText(screen, row, column)) continue;
      const uint8_t code = screen.text.Get(row, column).character;
      const char32_t glyph = IsBlankCharacter(code) ? U' ' : kCodePage437[code];
      frame.At(column - 1, row - first_row) = Cell::Text(glyph, ink, paper);
    }
  }
}

}  // namespace kelto
