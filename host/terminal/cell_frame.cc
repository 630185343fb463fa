/*
 * Turns a wanted frame into terminal bytes by comparing it with shown_, the writer's record of
 * what the terminal displays. Write walks the cells row by row; for a cell that differs it calls
 * MoveTo, then Put, which sets colours through SetColours and appends the glyph. The cursor and
 * colour fields mirror the terminal's own state, so the bytes must reach it in the order they were
 * appended. Cleared comes first: until then shown_ has no cells and Write appends nothing.
 */
#include "host/terminal/cell_frame.h"

#include <algorithm>

namespace kelto {
namespace {

constexpr char32_t kUpperHalf = U'\u2580';
constexpr char32_t kLowerHalf = U'\u2584';
constexpr char32_t kFullBlock = U'\u2588';

void AppendNumber(int number, std::string& out) {
  out += std::to_string(number);
}

}  // namespace

void FrameWriter::Cleared(int columns, int rows) {
  shown_ = CellFrame(columns, rows);
  cursor_column_ = 0;
  cursor_row_ = 0;
  cursor_known_ = true;
  ink_ = kDefaultColour;
  paper_ = kDefaultColour;
}

void FrameWriter::Overdrawn(int first_column, int first_row, int columns, int rows) {
  for (int row = first_row; row < first_row + rows; ++row) {
    for (int column = first_column; column < first_column + columns; ++column) {
      // Contains clips a region that reaches past the frame.
      if (shown_.Contains(column, row)) shown_.At(column, row) = Cell::Unknown();
    }
  }
  // ink_ and paper_ are kept, so whatever drew here must leave the terminal's SGR colours as they
  // were.
  cursor_known_ = false;
}

// Picks a short form: nothing if already there, a step right within the row, CR LF to the next
// row's start, else an absolute move. Going left in a row also takes the absolute form. Terminal
// positions count from 1, so column 4, row 1 becomes 2;5.
void FrameWriter::MoveTo(int column, int row, std::string& out) {
  if (cursor_known_ && row == cursor_row_) {
    if (column == cursor_column_) return;
    if (column > cursor_column_) {
      out += "\x1B[";
      if (column - cursor_column_ > 1) AppendNumber(column - cursor_column_, out);
      out += 'C';
      cursor_column_ = column;
      return;
    }
  }
  if (cursor_known_ && column == 0 && row == cursor_row_ + 1) {
    out += "\r\n";
  } else {
    out += "\x1B[";
    if (row > 0 || column > 0) AppendNumber(row + 1, out);
    if (column > 0) {
      out += ';';
      AppendNumber(column + 1, out);
    }
    out += 'H';
  }
  cursor_column_ = column;
  cursor_row_ = row;
  cursor_known_ = true;
}

void FrameWriter::SetColours(uint32_t ink, uint32_t paper, std::string& out) {
  // The comparison is on the 24-bit values, before any reduction to the terminal's depth.
  const bool ink_changes = ink != ink_;
  const bool paper_changes = paper != paper_;
  if (!ink_changes && !paper_changes) return;
  out += "\x1B[";
  if (ink_changes) AppendSgrColour(depth_, true, ink, out);
  if (ink_changes && paper_changes) out += ';';
  if (paper_changes) AppendSgrColour(depth_, false, paper, out);
  out += 'm';
  ink_ = ink;
  paper_ = paper;
}

// Of the equal forms of a cell, the one that needs the fewest colour changes from the colours
// set now: a blank is its paper alone, a full block its ink alone, and two halves are an upper
// half block or a lower one with the colours the other way round.
void FrameWriter::Put(const Cell& wanted, std::string& out) {
  char32_t glyph = wanted.glyph;
  if (wanted.kind == Cell::Kind::kText) {
    SetColours(glyph == U' ' ? ink_ : wanted.ink, wanted.paper, out);
  } else {
    const uint32_t upper = wanted.ink;
    const uint32_t lower = wanted.paper;
    if (upper == lower) {
      if (paper_ == upper) {
        glyph = U' ';
      } else if (ink_ == upper) {
        glyph = kFullBlock;
      } else {
        SetColours(ink_, upper, out);
        glyph = U' ';
      }
    } else if (ink_ != upper && paper_ != lower && (ink_ == lower || paper_ == upper)) {
      // With blue ink on black paper set, black over blue needs no colour change as a lower half
      // block.
      SetColours(lower, upper, out);
      glyph = kLowerHalf;
    } else {
      SetColours(upper, lower, out);
      glyph = kUpperHalf;
    }
  }
  if (codeset_ != nullptr) {
    codeset_->Append(glyph, out);
  } else {
    AppendUtf8(glyph, out);
  }
}

void FrameWriter::Write(const CellFrame& wanted, std::string& out) {
  const int columns = std::min(wanted.columns(), shown_.columns());
  const int rows = std::min(wanted.rows(), shown_.rows());
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = wanted.At(column, row);
      Cell& shown = shown_.At(column, row);
      if (cell.kind == Cell::Kind::kKeep) continue;
      if (cell == shown && shown.kind != Cell::Kind::kUnknown) continue;
      MoveTo(column, row, out);
      Put(cell, out);
      // The wanted form is stored, not the glyph Put chose, so later frames compare like with
      // like.
      shown = cell;
      // After the last column the terminal waits to wrap: where the cursor is depends on it.
      if (column + 1 == shown_.columns()) {
        cursor_known_ = false;
      } else {
        // Counts on the glyph taking one terminal column.
        ++cursor_column_;
      }
    }
  }
}

}  // namespace kelto
