/*
 * Keeps the characters of a text screen and, in mode 9, the pixels of a canvas in step inside one
 * shared DisplayState. Text goes from PrintText through ConsoleWrite to PutCharacter, which stores
 * the character and then draws its cell; LineEnd moves the cursor down or scrolls the text window,
 * which stops one row above the last. TeletypeWrite has a path of its own that ignores the window
 * and scrolls the whole screen. TakeOver comes first: it sets the size, window and cursor that the
 * rest reads, and the start mode that RestoreStartMode goes back to.
 */
#include "services/display/display_services.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "services/display/font.h"
#include "services/run_error.h"

namespace kelto {
namespace {

// Ten such fields fill an 80-column row exactly and five fill 40 columns; ShowFunctionKeyLine
// relies on the line never passing the last column.
constexpr int kFunctionKeyFieldWidth = 8;

}  // namespace

void DisplayServices::RefuseArgument() {
  Raise(ErrorNumber::kIllegalFunctionCall);
}

void DisplayServices::TakeOver(const StartMode& start, StandardStreams* redirected_output) {
  state_.start_mode = start;
  state_.mode = start.mode;
  state_.columns = start.columns;
  state_.rows = start.rows;
  state_.window_top = 1;
  // The window leaves out the last row (24 of 25), which so stays put when text scrolls.
  state_.window_bottom = static_cast<uint8_t>(start.rows - 1);
  state_.cursor_shape = start.cursor;
  state_.cursor_row = start.cursor_row;
  state_.cursor_column = start.cursor_column;
  state_.cursor_visible = false;  // hidden from the first display operation to the end
  // Only the pointer is kept, so the streams have to live as long as output is routed to them.
  redirected_output_ = redirected_output;
  output_column_ = 1;
  Changed();
}

// ClearScreen. The graphics area is always the whole canvas: there is no viewport.
void DisplayServices::ClearScreen(Int16 code) {
  const int16_t value = code.value();
  // Checked before anything is touched, so a refused code leaves the screen as it was.
  if (value < -1 || value > 2) RefuseArgument();
  const bool graphics = state_.mode == kGraphicsMode;
  switch (value) {
    case -1:
    case 0:
      if (graphics) {
        // The whole canvas goes, the text window's rows with it: one fill, not two.
        state_.text.Fill(state_.window_top, state_.window_bottom, {' ', state_.text_attribute});
        state_.canvas.Fill(state_.background_colour);
      } else {
        BlankRows(state_.window_top, state_.window_bottom);
      }
      // Has to follow the fills: the text fill stops at the window's bottom, while the canvas fill
      // wipes the last row's pixels as well.
      RewriteLastRow();
      break;
    case 1:
      // Leaves before the cursor is homed: in a text mode code 1 changes nothing at all.
      if (!graphics) return;
      // The characters of mode 9 are in the canvas: they go with it.
      state_.text.Fill(1, state_.rows, {' ', state_.text_attribute});
      state_.canvas.Fill(state_.background_colour);
      RewriteLastRow();
      break;
    case 2:
      // The last row is left alone here, both its characters and, in mode 9, its pixels.
      BlankRows(state_.window_top, state_.window_bottom);
      break;
  }
  state_.cursor_row = 1;
  state_.cursor_column = 1;
  Changed();
}

void DisplayServices::LocateCursor(std::optional<Int16> row, std::optional<Int16> column) {
  // The whole 16-bit value counts: 0x101 is refused, not taken as 1. This also makes the narrowing
  // to uint8_t below lossless.
  const auto out_of_byte = [](Int16 value) { return value.high_byte() != 0 || value <= 0; };
  if (row) {
    const int r = row->value();
    const bool in_window = r >= state_.window_top && r <= state_.window_bottom;
    // With 25 rows the window is 1 to 24; row 25 can be reached only while the function-key line
    // is off.
    const bool free_last_row = r == state_.rows && !state_.function_key_line;
    if (out_of_byte(*row) || !(in_window || free_last_row)) RefuseArgument();
  }
  // Both arguments are checked before either is stored, so a bad column does not leave a moved row
  // behind.
  if (column && (out_of_byte(*column) || column->value() > state_.columns)) RefuseArgument();
  if (row) state_.cursor_row = static_cast<uint8_t>(row->value());
  if (column) state_.cursor_column = static_cast<uint8_t>(column->value());
}

int DisplayServices::OutputColumn() const {
  return redirected_output_ != nullptr ? output_column_ : int{state_.cursor_column};
}

void DisplayServices::PrintText(std::string_view text) {
  const int n = static_cast<int>(text.size());
  const int column = OutputColumn();
  // At column 23 of 80 there are 58 columns left: 58 characters stay on the row, 59 start a new
  // one. A pending wrap (column 81) leaves 0. From 256 characters on a text never counts as
  // fitting.
  const bool fits = n < 256 && n <= state_.columns - (column - 1);
  // At column 1 a line end would only add an empty row, so a long text starts there and wraps.
  if (!fits && column != 1) LineEnd();
  ConsoleWrite(text);
  LineEnd();  // exactly once, also when the text ended in the last column
}

void DisplayServices::ConsoleWrite(std::string_view characters, OutputRoute route) {
  for (const char c : characters) {
    const uint8_t code = static_cast<uint8_t>(c);
    if (code == '\r') {
      LineEnd(route);
      continue;
    }
    // The deferred wrap comes first, then the character: on the screen, the output and the
    // printer alike.
    const int column = Routed(route) ? output_column_ : int{state_.cursor_column};
    // Eighty characters leave the column at 81 with no line end; the 81st ends the line first and
    // lands in column 1. Standard output wraps by the same rule, counted in its own column.
    if (column == state_.columns + 1) LineEnd(route);
    // The view covers only the loop's own copy of the character, so it is valid just for the
    // duration of the call. Line ends are echoed by LineEnd, not here.
    if (echo_ != nullptr && route == OutputRoute::kRouted) echo_->Echo(std::string_view(&c, 1));
    if (Routed(route)) {
      redirected_output_->WriteOutput(std::string_view(&c, 1));
      ++output_column_;
      continue;
    }
    PutCharacter(code);
    ++state_.cursor_column;  // after the last column: the deferred wrap
  }
}

void DisplayServices::LineEnd(OutputRoute route) {
  if (echo_ != nullptr && route == OutputRoute::kRouted) echo_->Echo("\r\n");
  if (Routed(route)) {
    redirected_output_->WriteOutput("\r\n");
    output_column_ = 1;
    return;
  }
  state_.cursor_column = 1;
  // From the last row, below the window, the cursor is first pulled back to the window's bottom.
  // That then scrolls the window, and the text just written on the last row stays.
  if (state_.cursor_row > state_.window_bottom) state_.cursor_row = state_.window_bottom;
  if (state_.cursor_row < state_.window_bottom) {
    ++state_.cursor_row;
  } else {
    ScrollTextWindow();
  }
}

void DisplayServices::TeletypeWrite(std::string_view bytes) {
  // Moves down without touching the column. On the last row the whole screen scrolls, the
  // function-key row included.
  const auto line_feed = [this] {
    if (state_.cursor_row < state_.rows) {
      ++state_.cursor_row;
    } else {
      ScrollWholeScreen();
    }
  };
  for (const char c : bytes) {
    const uint8_t code = static_cast<uint8_t>(c);
    switch (code) {
      case '\r':
        state_.cursor_column = 1;
        break;
      case '\n':
        line_feed();
        break;
      case 0x07:
        Beep();
        break;
      case 0x08:
        // Only moves the cursor: nothing is erased, and column 1 does not lead back to the row
        // above.
        if (state_.cursor_column > 1) --state_.cursor_column;
        break;
      default:
        // ConsoleWrite may have left the cursor one past the last column; that wrap is carried out
        // before drawing, as there is no such cell.
        if (state_.cursor_column > state_.columns) {
          state_.cursor_column = 1;
          line_feed();
        }
        PutCharacter(code);
        if (++state_.cursor_column > state_.columns) {
          state_.cursor_column = 1;
          line_feed();
        }
    }
  }
}

void DisplayServices::Beep() {
  state_.beeps.fetch_add(1, std::memory_order_relaxed);
  Changed();
  if (state_.bell != nullptr) state_.bell->Ring();  // also when a change is still untaken
}

void DisplayServices::SetScreenMode(Int16 mode) {
  const int16_t value = mode.value();
  const bool known = value == 0 || value == 7 || value == 8 || value == 9 || value == 10;
  if (!known) RefuseArgument();
  if (value == state_.mode) return;  // no clearing, no palette change, no cursor move
  switch (value) {
    case kGraphicsMode:
      // Tested before SwitchToGraphics, which starts overwriting state at once.
      if (!state_.can_show_graphics) RefuseArgument();
      SwitchToGraphics();
      break;
    case kTextMode:
      SwitchToText(state_.start_mode);
      break;
    default:
      RefuseArgument();  // modes this display cannot show
  }
}

void DisplayServices::SwitchToGraphics() {
  // An 80 × 43 text screen gives mode 9 rows of 8 × 8 cells.
  const bool tall = state_.rows == 43;
  state_.mode = kGraphicsMode;
  state_.canvas.Fill(0);
  state_.palette = state_.display_memory_64kb ? kFourColourPalette : kDefaultPalette;
  state_.colour_limit = state_.display_memory_64kb ? kFourColourLimit : 15;
  state_.border = 0;
  // Must come after the old row count was read. 43 rows of 8 lines use 344 of the 350 canvas
  // lines; 25 rows of 14 use all of them.
  state_.rows = tall ? 43 : 25;
  state_.columns = 80;
  state_.cell_height = tall ? 8 : kCellHeight;
  state_.window_top = 1;
  state_.window_bottom = static_cast<uint8_t>(state_.rows - 1);
  // Clears every row the buffer can hold, not just the visible ones, so no text of a taller screen
  // survives.
  state_.text.Fill(1, kMaxRows, {});
  state_.cursor_row = 1;
  state_.cursor_column = 1;
  state_.cursor_visible = false;
  Changed();
}

// The argument may refer to start_mode inside state_ itself, so that member must not be written
// here. Canvas and palette are left as they are.
void DisplayServices::SwitchToText(const StartMode& mode) {
  state_.mode = mode.mode;
  state_.colour_limit = 15;
  state_.columns = mode.columns;
  state_.rows = mode.rows;
  state_.cell_height = kCellHeight;
  state_.window_top = 1;
  state_.window_bottom = static_cast<uint8_t>(mode.rows - 1);
  state_.text.Fill(1, kMaxRows, {});
  state_.cursor_row = 1;
  state_.cursor_column = 1;
  Changed();
}

void DisplayServices::RestoreStartMode() {
  if (watcher_ != nullptr) watcher_->StartModeAboutToBeRestored(state_);
  const StartMode& start = state_.start_mode;
  if (state_.mode != start.mode || state_.columns != start.columns || state_.rows != start.rows) {
    // The characters are copied before SwitchToText, which blanks them. Rows are kMaxColumns apart
    // whatever the screen's width, so row 2 starts at index kMaxColumns.
    TextSnapshot& kept = state_.text_before_restore;
    kept.rows = state_.rows;
    kept.columns = state_.columns;
    for (int row = 1; row <= kept.rows; ++row) {
      for (int column = 1; column <= kept.columns; ++column) {
        kept.characters[static_cast<size_t>((row - 1) * kMaxColumns + (column - 1))] =
            state_.text.Get(row, column).character;
      }
    }
    SwitchToText(start);
  }
  SetCursorVisible(true, start.cursor);
}

void DisplayServices::SetCursorVisible(bool visible, CursorShape shape) {
  state_.cursor_visible = visible;
  state_.cursor_shape = shape;
  Changed();
}

void DisplayServices::ShowFunctionKeyLine() {
  if (!state_.function_key_line) {
    BlankRows(state_.rows, state_.rows);
    return;
  }
  std::string line;
  for (int key = 1; key <= state_.columns / kFunctionKeyFieldWidth; ++key) {
    std::string field = std::to_string(key);
    field.resize(kFunctionKeyFieldWidth, ' ');
    line += field;
  }
  const uint8_t row = state_.cursor_row;
  const uint8_t column = state_.cursor_column;
  state_.cursor_row = state_.rows;
  state_.cursor_column = 1;
  // The line ends exactly in the last column and leaves the wrap pending, so nothing scrolls. The
  // screen route keeps it out of redirected output and the echo. The saved cursor then replaces
  // the pending one.
  ConsoleWrite(line, OutputRoute::kScreen);
  state_.cursor_row = row;
  state_.cursor_column = column;
}

void DisplayServices::RewriteLastRow() {
  ShowFunctionKeyLine();
}

void DisplayServices::PutCharacter(uint8_t code) {
  // Stored first, because DrawCell reads the character back from the text buffer.
  state_.text.Set(state_.cursor_row, state_.cursor_column, {code, state_.text_attribute});
  if (state_.mode == kGraphicsMode) DrawCell(state_.cursor_row, state_.cursor_column);
  Changed();
}

namespace {

// Pixel i of an entry (its four bits i from the low end) is 0xF where bit 0x80 >> i of the glyph
// row is set: a glyph row's ink pixels, as the canvas stores eight pixels.
constexpr std::array<uint32_t, 256> kInkMasks = [] {
  std::array<uint32_t, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < 8; ++x) {
      // The leftmost pixel goes to the lowest four bits: 0x80 gives 0x0000000F and 0x01 gives
      // 0xF0000000.
      if ((bits & (0x80 >> x)) != 0) masks[static_cast<size_t>(bits)] |= uint32_t{0xF} << (4 * x);
    }
  }
  return masks;
}();

}  // namespace

// A cell is eight pixels of one canvas word, so that each glyph row is one store.
void DisplayServices::DrawCell(int row, int column) {
  static_assert(kCellWidth == 8 && Canvas::kPixelsPerWord % kCellWidth == 0);
  const std::span<const uint8_t> glyph =
      GlyphRows(state_.text.Get(row, column).character, state_.cell_height);
  const int top = (row - 1) * state_.cell_height;
  const int left = (column - 1) * kCellWidth;
  constexpr uint32_t kEveryPixel = 0x11111111;
  // The product repeats a colour in all eight four-bit pixels: 3 becomes 0x33333333. The limit
  // keeps it within four bits, so no pixel carries into the next.
  const uint32_t ink = kEveryPixel * std::min(state_.text_colour, state_.colour_limit);
  const uint32_t paper = kEveryPixel * std::min(state_.background_colour, state_.colour_limit);
  for (int y = 0; y < state_.cell_height; ++y) {
    const uint64_t mask = kInkMasks[glyph[static_cast<size_t>(y)]];
    // With ink 15, paper 1 and glyph row 0x80 the word is 0x1111111F: one ink pixel at the left,
    // seven of paper.
    state_.canvas.SetEight(left, top + y, (ink & mask) | (paper & ~mask));
  }
}

void DisplayServices::BlankRows(int first_row, int last_row) {
  state_.text.Fill(first_row, last_row, {' ', state_.text_attribute});
  if (state_.mode == kGraphicsMode) {
    state_.canvas.FillRows((first_row - 1) * state_.cell_height, last_row * state_.cell_height - 1,
                           state_.background_colour);
  }
  Changed();
}

// Rows 2..bottom move to 1..bottom-1 and the bottom row is blanked; in mode 9 the canvas moves
// with them, graphics included. The last row stays where it is.
void DisplayServices::ScrollTextWindow() {
  const int top = state_.window_top;
  const int bottom = state_.window_bottom;
  // Counts only scrolls of the text window; ScrollWholeScreen leaves it alone.
  ++scroll_count_;
  state_.text.MoveRowsUp(top, bottom);
  if (state_.mode == kGraphicsMode) {
    const int height = state_.cell_height;
    state_.canvas.MoveRowsUp(top * height, bottom * height - 1, height);
  }
  BlankRows(bottom, bottom);
}

void DisplayServices::ScrollWholeScreen() {
  const int rows = state_.rows;
  state_.text.MoveRowsUp(1, rows);
  if (state_.mode == kGraphicsMode) {
    const int height = state_.cell_height;
    state_.canvas.MoveRowsUp(height, rows * height - 1, height);
  }
  BlankRows(rows, rows);
}

}  // namespace kelto
