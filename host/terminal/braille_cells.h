// Mode 9 in Braille patterns, for a terminal that shows no pictures and has too few cells for
// exact half blocks: each bit cell of a page is one dot, two dots across and four down a
// character cell, so the 88 × 51 bit cells of a page take 44 × 13 cells, from the terminal's
// second column (the bits begin in the PC's second text column). A dot is raised where its bit
// cell is another colour than the screen's black, in that colour. The texts of mode 9 stand in
// their own text rows and columns as characters, over the dots.
#pragma once

#include "host/terminal/cell_frame.h"
#include "services/display/display_state.h"

namespace kelto {

// The bit cells of a page: 3 × 4 pixels each, from pixel (13, 1).
inline constexpr int kBitCellWidth = 3;
inline constexpr int kBitCellHeight = 4;
inline constexpr int kBitCellsLeft = 13;
inline constexpr int kBitCellsTop = 1;
inline constexpr int kBitColumns = 88;  // 11 bytes of 8 bits
inline constexpr int kBitLines = 51;    // the 52 lines of a block less the one drawn over

// A Braille cell: 2 × 4 dots.
inline constexpr int kBrailleColumns = (kBitColumns + 1) / 2;
inline constexpr int kBrailleRows = (kBitLines + 3) / 4;
inline constexpr int kBrailleFirstColumn = 1;
// The fewest cells that show the whole view.
inline constexpr int kBrailleLeastColumns = kBrailleFirstColumn + kBrailleColumns;
inline constexpr int kBrailleLeastRows = kBrailleRows;

// The pattern with no dot raised; the pattern of cell (c, r) is kBrailleBlank plus the dots of
// its bit cells 2c, 2c + 1 across and 4r .. 4r + 3 down.
inline constexpr char32_t kBrailleBlank = U'\u2800';
// The bit of the pattern for the dot `across` (0, 1) and `down` (0 to 3) in its cell.
constexpr int BrailleDot(int across, int down) {
  constexpr int kLeft[4] = {0x01, 0x02, 0x04, 0x40};
  constexpr int kRight[4] = {0x08, 0x10, 0x20, 0x80};
  return across == 0 ? kLeft[down] : kRight[down];
}

// The whole frame: black cells with the dots in the view's cells and the texts of the screen
// from text row `first_row` (FirstShownRow) on. The frame has at least kBrailleLeastColumns ×
// kBrailleLeastRows cells.
void BrailleCells(const DisplayState& screen, int first_row, CellFrame& frame);

}  // namespace kelto
