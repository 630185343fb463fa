/*
 * Turns a text-mode screen into UTF-8 lines in two passes: one finds the last row that is not
 * blank, the other writes the rows down to it, each cut after its last character that is not
 * blank.
 */
#include "host/text_left_on_screen.h"

#include "services/display/code_page_437.h"

namespace kelto {
namespace {

// Codes 00h and FFh count as blank like the space, so they are trimmed at a row's end.
bool Blank(uint8_t code) {
  return code == ' ' || code == 0x00 || code == 0xFF;
}

}  // namespace

std::string TextLeftOnScreen(const DisplayState& screen) {
  if (screen.mode != kTextMode) return {};
  const int rows = screen.rows;
  const int columns = screen.columns;
  int last_row = 0;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      if (!Blank(screen.text.Get(row, column).character)) last_row = row;
    }
  }
  std::string lines;
  for (int row = 1; row <= last_row; ++row) {
    int last_column = 0;
    for (int column = 1; column <= columns; ++column) {
      if (!Blank(screen.text.Get(row, column).character)) last_column = column;
    }
    for (int column = 1; column <= last_column; ++column) {
      lines += Utf8OfCharacter(screen.text.Get(row, column).character);
    }
    lines += '\n';
  }
  return lines;
}

}  // namespace kelto
