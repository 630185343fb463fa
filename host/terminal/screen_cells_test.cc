/*
 * Checks which text rows a short terminal shows and where characters land in a frame, both for the
 * text screen and over a scaled picture. Put fills the display state and RowText reads glyphs
 * back; text rows and columns count from 1, frame cells from 0.
 */
#include "host/terminal/screen_cells.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace kelto {
namespace {

// Attribute 7 is light grey on black, the colours TextScreenCells is checked for.
void Put(DisplayState& screen, int row, int column, std::string_view text) {
  for (const char c : text) screen.text.Set(row, column++, {static_cast<uint8_t>(c), 7});
}

std::u32string RowText(const CellFrame& frame, int row, int from, int count) {
  std::u32string text;
  for (int column = from; column < from + count; ++column) text += frame.At(column, row).glyph;
  return text;
}

TEST(FirstShownRow, TwentyFourRowsFollowTheCursorToRow25) {
  auto screen = std::make_unique<DisplayState>();
  EXPECT_EQ(FirstShownRow(*screen, 25), 1);
  EXPECT_EQ(FirstShownRow(*screen, 24), 1);
  screen->cursor_row = 24;
  Put(*screen, 24, 1, "x");
  EXPECT_EQ(FirstShownRow(*screen, 24), 1);
  screen->cursor_row = 25;
  // The cursor's row must be the last one shown: 25 - 24 + 1 = 2.
  EXPECT_EQ(FirstShownRow(*screen, 24), 2);
  EXPECT_EQ(FirstShownRow(*screen, 30), 1);
  screen->cursor_row = 1;
  Put(*screen, 25, 73, "10");  // the function-key line
  // The cursor is back at the top, so the written row 25 alone moves the view.
  EXPECT_EQ(FirstShownRow(*screen, 24), 2);
}

TEST(TextScreenCells, FromTheFirstShownRow) {
  auto screen = std::make_unique<DisplayState>();
  Put(*screen, 1, 1, "top");
  Put(*screen, 25, 1, "last");
  CellFrame frame(80, 24);
  TextScreenCells(*screen, 2, frame);
  EXPECT_EQ(RowText(frame, 0, 0, 3), U"   ");
  // Text row 25 with row 2 at the top is frame row 25 - 2 = 23.
  EXPECT_EQ(RowText(frame, 23, 0, 4), U"last");
  EXPECT_EQ(frame.At(0, 23).ink, 0xAAAAAAu);
  EXPECT_EQ(frame.At(0, 23).paper, 0x000000u);
}

TEST(PictureTextCells, TheTextsStandWhereTheirPixelsAreInThePicture) {
  auto screen = std::make_unique<DisplayState>();
  screen->mode = kGraphicsMode;
  Put(*screen, 23, 23, "Press any key to Continue: ");
  Put(*screen, 1, 1, "*Break*");
  // 100 x 30 cells of 6 x 13, the picture 503 x 377.
  CellFrame frame(100, 30, Cell::Keep());
  PictureTextCells(*screen, 503, 377, 6, 13, frame);
  // x 176 is picture x 138, cell 23; y 308 is picture y 331, row 25.
  EXPECT_EQ(frame.At(22, 25).kind, Cell::Kind::kKeep);
  // Only the run's first character is placed by its pixel; the others follow one to a cell, and
  // the trailing blank is not part of the run.
  EXPECT_EQ(RowText(frame, 25, 23, 26), U"Press any key to Continue:");
  // White from the screen's palette: the attribute's grey plays no part here.
  EXPECT_EQ(frame.At(23, 25).ink, 0xFFFFFFu);
  EXPECT_EQ(frame.At(23, 25).paper, 0x000000u);
  EXPECT_EQ(RowText(frame, 0, 0, 7), U"*Break*");
  EXPECT_EQ(frame.At(7, 0).kind, Cell::Kind::kKeep);
  EXPECT_EQ(frame.At(0, 1).kind, Cell::Kind::kKeep);
}

}  // namespace
}  // namespace kelto
