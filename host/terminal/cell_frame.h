// What a terminal shows, cell by cell, and the bytes that bring it from one picture to the next:
// only the cells that changed, one colour change per run of equal colours, cursor moves only
// where a run does not follow the last one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/colour_depth.h"
#include "host/text/terminal_codeset.h"

namespace kelto {

// A colour as 0xRRGGBB, or the terminal's own default.
inline constexpr uint32_t kDefaultColour = 0x1000000;

struct Cell {
  enum class Kind : uint8_t {
    kText,     // `glyph` in `ink` on `paper`
    kBlocks,   // two stacked halves: `ink` above, `paper` below
    kUnknown,  // whatever the terminal shows there: drawn anew whatever is wanted
    kKeep,     // wanted: what is there stays (a picture drawn by other means)
  };
  // In one word: a terminal of 300 x 90 keeps two frames of 27,000 cells.
  Kind kind : 8 = Kind::kText;
  char32_t glyph : 24 = U' ';  // Unicode ends at 21 bits
  uint32_t ink = kDefaultColour;
  uint32_t paper = kDefaultColour;

  static Cell Text(char32_t glyph, uint32_t ink, uint32_t paper) {
    // A blank shows its paper alone: any ink will do.
    if (glyph == U' ') ink = paper;
    return {Kind::kText, glyph, ink, paper};
  }
  static Cell Blocks(uint32_t upper, uint32_t lower) { return {Kind::kBlocks, U' ', upper, lower}; }
  static Cell Unknown() { return {Kind::kUnknown, U' ', 0, 0}; }
  static Cell Keep() { return {Kind::kKeep, U' ', 0, 0}; }
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 12);

class CellFrame {
 public:
  CellFrame() = default;
  CellFrame(int columns, int rows, Cell fill = {})
      : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows), fill) {}
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Column and row from 0.
  Cell& At(int column, int row) { return cells_[static_cast<size_t>(row * columns_ + column)]; }
  const Cell& At(int column, int row) const {
    return cells_[static_cast<size_t>(row * columns_ + column)];
  }
  bool Contains(int column, int row) const {
    return column >= 0 && row >= 0 && column < columns_ && row < rows_;
  }
  bool operator==(const CellFrame&) const = default;

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
};

// Keeps a copy of what the terminal shows and writes the difference to a wanted frame.
class FrameWriter {
 public:
  // The terminal's codeset, for the glyphs; UTF-8 until told. It must outlive the writer.
  void SetCodeset(const TerminalCodeset* codeset) { codeset_ = codeset; }
  // The colours as the terminal takes them; 24-bit until told.
  void SetColourDepth(ColourDepth depth) { depth_ = depth; }
  // The terminal was cleared (ESC [ 0 m ESC [ H ESC [ 2 J) to this size: blank cells in the
  // default colours, the cursor at the top left.
  void Cleared(int columns, int rows);
  // Appends to `out` the bytes that make the terminal show `wanted` (of the size given to
  // Cleared); kKeep cells are left alone.
  void Write(const CellFrame& wanted, std::string& out);
  // The cells of a region were drawn over by other means (a picture); the cursor is lost.
  void Overdrawn(int first_column, int first_row, int columns, int rows);
  // The cursor was moved by other means.
  void CursorLost() { cursor_known_ = false; }
  // Moves the terminal's cursor to a cell.
  void MoveTo(int column, int row, std::string& out);
  const CellFrame& shown() const { return shown_; }

 private:
  void SetColours(uint32_t ink, uint32_t paper, std::string& out);
  void Put(const Cell& wanted, std::string& out);

  const TerminalCodeset* codeset_ = nullptr;
  ColourDepth depth_ = ColourDepth::kDirect;
  CellFrame shown_;
  int cursor_column_ = 0;
  int cursor_row_ = 0;
  bool cursor_known_ = false;
  uint32_t ink_ = kDefaultColour;
  uint32_t paper_ = kDefaultColour;
};

}  // namespace kelto
