/*
 * Turns screen cells into UTF-8 lines. The public functions differ only in where the cells come
 * from, a live screen or a snapshot, and hand TextRows a reader for them; TextLeftOnScreen alone
 * looks at the mode first.
 */
#include "host/text/text_left_on_screen.h"

#include "services/display/code_page_437.h"

namespace kelto {
namespace {

// Rows 1 to the last one written, each without its trailing blanks.
template <typename CharacterAt>
std::string TextRows(int rows, int columns, CharacterAt character_at) {
  // Stays 0 when every cell is blank, and the result is then empty.
  int last_row = 0;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      if (!IsBlankCharacter(character_at(row, column))) last_row = row;
    }
  }
  std::string lines;
  for (int row = 1; row <= last_row; ++row) {
    // A blank row above the last written one keeps 0 here and still gives its newline, so the rows
    // below hold their place.
    int last_column = 0;
    for (int column = 1; column <= columns; ++column) {
      if (!IsBlankCharacter(character_at(row, column))) last_column = column;
    }
    for (int column = 1; column <= last_column; ++column) {
      lines += Utf8OfCharacter(character_at(row, column));
    }
    lines += '\n';
  }
  return lines;
}

}  // namespace

std::string TextLeftOnScreen(const DisplayState& screen) {
  if (screen.mode != kTextMode) return {};
  return TextRowsOnScreen(screen);
}

std::string TextRowsOnScreen(const DisplayState& screen) {
  return TextRows(screen.rows, screen.columns, [&screen](int row, int column) {
    return screen.text.Get(row, column).character;
  });
}

std::string TextRowsOf(const TextSnapshot& text) {
  return TextRows(text.rows, text.columns,
                  [&text](int row, int column) { return text.At(row, column); });
}

}  // namespace kelto
