#include "host/terminal/screen_cells.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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

// Each half of a cell stands for the pixel in the middle column of its three and the second row
// of its four; the last half row (y 349 and below) takes the canvas's last row.
TEST(HalfBlockCells, EachHalfTakesOnePixelOfItsBitCell) {
  auto screen = std::make_unique<DisplayState>();
  screen->mode = kGraphicsMode;
  const struct {
    int x, y;  // the pixel set to colour 1 (blue)
    int column, row;
    bool upper;
  } cases[] = {
      {2, 2, 0, 0, true},
      {2, 6, 0, 0, false},
      {5, 10, 1, 1, true},
      {638, 338, 212, 42, true},
      {638, 342, 212, 42, false},
      {638, 349, 212, 43, false},
      {71 * 3 - 1, 8 * 20 + 6, 70, 20, false},
  };
  constexpr uint32_t kBlue = 0x0000AA;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    screen->canvas.Fill(0);
    screen->canvas.Set(c.x, c.y, 1);
    CellFrame frame(kHalfBlockColumns, kHalfBlockRows);
    HalfBlockCells(*screen, frame);
    const Cell& cell = frame.At(c.column, c.row);
    EXPECT_EQ(cell, Cell::Blocks(c.upper ? kBlue : 0, c.upper ? 0 : kBlue));
    // The pixels beside it stand for no cell.
    screen->canvas.Fill(0);
    screen->canvas.Set(c.x - 1, c.y, 1);
    screen->canvas.Set(c.x, c.y - 1, 1);
    HalfBlockCells(*screen, frame);
    EXPECT_EQ(frame.At(c.column, c.row), Cell::Blocks(0, 0));
  }
}

// Taller than 44 rows, nearer the 4:3 of the PC's display: every bit line of four pixel rows
// still has a half of its own, and the texts land in the rows of their pixels.
TEST(HalfBlockCells, TallerKeepsEveryBitLine) {
  EXPECT_EQ(HalfBlockRows(50, 10, 20), 50);  // 4:3 would take 80
  EXPECT_EQ(HalfBlockRows(90, 10, 20), 80);
  EXPECT_EQ(HalfBlockRows(90, 8, 17), 75);
  EXPECT_EQ(HalfBlockRows(44, 10, 20), 44);
  EXPECT_EQ(HalfBlockRows(60, 10, 100), 44);  // never fewer than every bit needs
  auto screen = std::make_unique<DisplayState>();
  screen->mode = kGraphicsMode;
  constexpr uint32_t kBlue = 0x0000AA;
  for (const int rows : {44, 50, 80}) {
    SCOPED_TRACE(rows);
    CellFrame frame(kHalfBlockColumns, rows);
    for (int line = 0; line < 51; ++line) {
      screen->canvas.Fill(0);
      screen->canvas.FillRows(1 + 4 * line, 4 + 4 * line, 1);
      HalfBlockCells(*screen, frame, rows);
      int halves = 0;
      for (int row = 0; row < rows; ++row) {
        const Cell& cell = frame.At(100, row);
        halves += (cell.ink == kBlue ? 1 : 0) + (cell.paper == kBlue ? 1 : 0);
      }
      EXPECT_GE(halves, 1) << "line " << line;
      EXPECT_LE(halves, 2) << "line " << line;
    }
  }
  screen->canvas.Fill(1);
  Put(*screen, 23, 23, "Press");  // pixel row 308
  CellFrame frame(kHalfBlockColumns, 50);
  HalfBlockCells(*screen, frame, 50);
  EXPECT_EQ(RowText(frame, 43, 58, 5), U"Press");
}

TEST(HalfBlockCells, ATextIsLaidOverTheBlocksAsCharacters) {
  auto screen = std::make_unique<DisplayState>();
  screen->mode = kGraphicsMode;
  screen->canvas.Fill(1);
  Put(*screen, 2, 3, "Hi");
  CellFrame frame(kHalfBlockColumns, kHalfBlockRows);
  HalfBlockCells(*screen, frame);
  // Pixel x 16, y 14 is cell (5, 1).
  EXPECT_EQ(RowText(frame, 1, 5, 2), U"Hi");
  EXPECT_EQ(frame.At(5, 1).ink, 0xFFFFFFu);
  EXPECT_EQ(frame.At(5, 1).paper, 0x000000u);
  EXPECT_EQ(frame.At(4, 1), Cell::Blocks(0x0000AA, 0x0000AA));
  // Under the text's cells the blocks show the background, not the glyph's pixels.
  EXPECT_EQ(frame.At(7, 2), Cell::Blocks(0x000000, 0x000000));
}

// The mosaic fills the largest 4:3 picture of cells of 1 × 2 pixels from the top left and
// leaves the other cells as they are.
TEST(MosaicCells, TheLargestPictureFromTheTopLeft) {
  auto screen = std::make_unique<DisplayState>();
  screen->mode = kGraphicsMode;
  screen->canvas.Fill(1);
  const struct {
    int columns, rows;
    int picture_columns, picture_rows;
  } cases[] = {{80, 24, 64, 24}, {80, 40, 80, 30}, {1, 1, 1, 1}, {200, 10, 27, 10}};
  // Chafa's symbols, and the half blocks sampled where its module cannot be had (this test's
  // program has none beside it).
  MosaicCells chafa(kelto_mosaic_drawer_entries());
  MosaicCells without_module;
  for (MosaicCells* mosaic : {&chafa, &without_module}) {
    const Cell::Kind kind = mosaic == &chafa ? Cell::Kind::kText : Cell::Kind::kBlocks;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
      CellFrame frame(c.columns, c.rows, Cell::Keep());
      mosaic->Draw(*screen, frame);
      for (int row = 0; row < c.rows; ++row) {
        for (int column = 0; column < c.columns; ++column) {
          const Cell& cell = frame.At(column, row);
          if (column < c.picture_columns && row < c.picture_rows) {
            EXPECT_EQ(cell.kind, kind) << column << "," << row;
            EXPECT_TRUE(cell.paper == 0x0000AA || cell.ink == 0x0000AA) << column << "," << row;
          } else {
            EXPECT_EQ(cell.kind, Cell::Kind::kKeep) << column << "," << row;
          }
        }
      }
    }
  }
}

TEST(MosaicCells, TextsStandWhereTheirPixelsAreInThePicture) {
  auto screen = std::make_unique<DisplayState>();
  screen->mode = kGraphicsMode;
  Put(*screen, 25, 41, "End");
  CellFrame frame(80, 24, Cell::Keep());
  MosaicCells mosaic(kelto_mosaic_drawer_entries());
  mosaic.Draw(*screen, frame);
  // The picture is 64 × 24 cells: pixel x 320, y 336 is cell (32, 23).
  EXPECT_EQ(RowText(frame, 23, 32, 3), U"End");
  EXPECT_EQ(frame.At(32, 23).ink, 0xFFFFFFu);
}

}  // namespace
}  // namespace kelto
