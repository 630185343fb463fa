// The display state as terminal cells: the text screen character for character, and the
// 640 × 350 canvas of mode 9 either exactly in half blocks or as a scaled mosaic, with the
// texts written in mode 9 laid over it as real characters so that they can be read.
#pragma once

#include <cstdint>
#include <vector>

#include "host/terminal/cell_frame.h"
#include "host/terminal/mosaic_drawer.h"
#include "host/text/terminal_codeset.h"
#include "services/display/display_state.h"
#include "services/display/screen_image.h"

namespace kelto {

// 0xRRGGBB of a picture colour.
constexpr uint32_t Packed(Rgb colour) {
  return (uint32_t{colour.red} << 16) | (uint32_t{colour.green} << 8) | colour.blue;
}

// The smallest terminal on which mode 9 is shown exactly: every pixel column of 1..639 in
// thirds of a cell column (a bit cell is three pixels wide) and every pixel row of 1..349 in
// quarters of a cell row (two halves of four pixel rows each).
inline constexpr int kHalfBlockColumns = 213;
inline constexpr int kHalfBlockRows = 44;

// The first text row that a terminal of `terminal_rows` shows: the rows from the top, unless the
// cursor or the last row that holds more than blanks lies below them; then the rows that end
// there (rows 2 to 25 of 25 on 24 rows once row 25 is written or the cursor stands there).
int FirstShownRow(const DisplayState& screen, int terminal_rows);

// The text screen from the terminal's top left, from text row `first_row` on; every other cell
// blank.
void TextScreenCells(const DisplayState& screen, int first_row, CellFrame& frame);

// The texts of mode 9 over a picture of `picture` pixels drawn from the terminal's top left in
// cells of `cell` pixels: the cells they take become text, the others are left as they are.
void PictureTextCells(const DisplayState& screen, int picture_width, int picture_height,
                      int cell_width, int cell_height, CellFrame& frame);

// Mode 9 in half blocks on `rows` cell rows (kHalfBlockRows or more): cell (c, r) is pixels
// x 1+3c..3+3c; half j (the upper half of row j / 2 or its lower half) takes the pixel row
// 2 + 176 j / rows, so that on 44 rows the upper half is y 1+8r..4+8r and the lower y 5+8r..8+8r,
// and on more rows each bit line of four pixel rows still has a half of its own. The frame has
// at least kHalfBlockColumns × `rows` cells.
void HalfBlockCells(const DisplayState& screen, CellFrame& frame, int rows = kHalfBlockRows);

// The rows of half blocks nearest to the 4:3 of the PC's display in a terminal of
// `terminal_rows` (at least kHalfBlockRows) whose cells are cell_width × cell_height pixels:
// the page cannot be narrower than its 213 columns, so it is made taller.
int HalfBlockRows(int terminal_rows, int cell_width, int cell_height);

// Mode 9 scaled into the frame as a mosaic of block symbols, drawn by chafa in a module of its
// own (mosaic_drawer.h), loaded at the first need: the largest 4:3 picture of cells of 1 × 2
// pixels in the frame, from its top left.
class MosaicCells {
 public:
  MosaicCells() = default;
  // A mosaic drawn by `entries` (the module's own, where a program links it in).
  explicit MosaicCells(const MosaicDrawerEntries* entries) : entries_(entries) {}
  ~MosaicCells();
  MosaicCells(const MosaicCells&) = delete;
  MosaicCells& operator=(const MosaicCells&) = delete;
  // The symbols are those of the terminal's codeset: in one without block elements, the
  // mosaic is of blanks in colour.
  void SetCodeset(const TerminalCodeset& codeset);
  // Loads the module that draws the mosaic, unless it is loaded. Throws PresenterError, passed
  // over when a library it needs is not installed.
  void Load();
  // Where the module cannot be loaded, the mosaic is the canvas sampled at two points a cell,
  // in half blocks where the codeset has them.
  void Draw(const DisplayState& screen, CellFrame& frame);

 private:
  const MosaicDrawerEntries* entries_ = nullptr;
  void* drawer_ = nullptr;
  bool load_failed_ = false;
  std::vector<uint32_t> glyphs_;  // the block elements of the codeset; all when it is UTF-8
  bool all_blocks_ = true;
  bool half_blocks_ = true;  // the codeset has the upper and lower half blocks
};

}  // namespace kelto
