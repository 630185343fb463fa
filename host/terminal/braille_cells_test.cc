#include "host/terminal/braille_cells.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace kelto {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kWhite = 0xFFFFFF;

// A page as the viewer draws it: byte b of the block (from 11) in line b / 11 - 1, bit 7 at the
// left, blue for 0 and black for 1, on a black screen.
std::unique_ptr<DisplayState> Page(const std::string& block) {
  auto screen = std::make_unique<DisplayState>();
  screen->mode = kGraphicsMode;
  for (size_t b = 11; b < block.size(); ++b) {
    const int line = static_cast<int>(b / 11) - 1;
    const int place = static_cast<int>(b % 11);
    for (int bit = 0; bit < 8; ++bit) {
      const bool one = ((static_cast<uint8_t>(block[b]) >> (7 - bit)) & 1) != 0;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
          screen->canvas.Set(13 + 24 * place + 3 * bit + x, 1 + 4 * line + y, one ? 0 : 1);
        }
      }
    }
  }
  return screen;
}

std::string RandomBlock(unsigned draw) {
  std::mt19937 random(draw);
  std::string block(572, '\0');
  for (char& c : block) c = static_cast<char>(random());
  return block;
}

// The bit that a frame's dot shows: 0 where the dot is raised in blue, 1 where it is not.
int BitShown(const CellFrame& frame, int bit_column, int bit_line) {
  const Cell& cell = frame.At(kBrailleFirstColumn + bit_column / 2, bit_line / 4);
  EXPECT_EQ(cell.paper, kBlack);
  if (cell.glyph == U' ') return 1;
  EXPECT_GE(cell.glyph, kBrailleBlank);
  EXPECT_LE(cell.glyph, kBrailleBlank + 0xFF);
  EXPECT_EQ(cell.ink, kBlue);
  const int pattern = static_cast<int>(cell.glyph - kBrailleBlank);
  return (pattern & BrailleDot(bit_column % 2, bit_line % 4)) != 0 ? 0 : 1;
}

TEST(BrailleCells, EveryBitOfAPageIsOneDot) {
  for (const unsigned draw : {1u, 2u, 3u}) {
    SCOPED_TRACE(draw);
    const std::string block = RandomBlock(draw);
    const auto screen = Page(block);
    CellFrame frame(80, 24);
    BrailleCells(*screen, 1, frame);
    for (int line = 0; line < kBitLines; ++line) {
      for (int column = 0; column < kBitColumns; ++column) {
        const uint8_t byte =
            static_cast<uint8_t>(block[static_cast<size_t>(11 * (line + 1) + column / 8)]);
        ASSERT_EQ(BitShown(frame, column, line), (byte >> (7 - column % 8)) & 1)
            << "bit column " << column << ", line " << line;
      }
    }
  }
}

TEST(BrailleCells, TheViewTakesFortyFourByThirteenCellsAndTheRestIsBlack) {
  const auto screen = Page(std::string(572, '\0'));  // every bit blue
  CellFrame frame(100, 30);
  BrailleCells(*screen, 1, frame);
  for (int row = 0; row < frame.rows(); ++row) {
    for (int column = 0; column < frame.columns(); ++column) {
      SCOPED_TRACE(std::to_string(column) + ", " + std::to_string(row));
      const Cell& cell = frame.At(column, row);
      EXPECT_EQ(cell.paper, kBlack);
      const bool in_view = column >= 1 && column <= 44 && row <= 12;
      if (!in_view) {
        EXPECT_EQ(cell.glyph, U' ');
      } else if (row < 12) {
        EXPECT_EQ(cell.glyph, U'\u28FF');  // all eight dots
      } else {
        // The last row holds the bit lines 48 to 50: the fourth dot row lies below the page.
        EXPECT_EQ(cell.glyph, kBrailleBlank + 0x3F);
      }
    }
  }
}

TEST(BrailleCells, TheTextsStandInTheirRowsOverTheDots) {
  auto screen = Page(std::string(572, '\0'));
  const auto put = [&](int row, int column, std::string_view text) {
    for (const char c : text) screen->text.Set(row, column++, {static_cast<uint8_t>(c), 15});
  };
  put(23, 23, "Press any key to Continue: ");
  put(2, 3, "*Break* here");
  CellFrame frame(80, 24);
  BrailleCells(*screen, 1, frame);
  std::u32string prompt;
  for (int column = 22; column < 22 + 26; ++column) prompt += frame.At(column, 22).glyph;
  EXPECT_EQ(prompt, U"Press any key to Continue:");
  // Over the dots, with the blank between the words as the text's own.
  std::u32string report;
  for (int column = 2; column < 2 + 12; ++column) {
    report += frame.At(column, 1).glyph;
    if (frame.At(column, 1).glyph != U' ') {
      EXPECT_EQ(frame.At(column, 1).ink, kWhite) << column;
    }
    EXPECT_EQ(frame.At(column, 1).paper, kBlack);
  }
  EXPECT_EQ(report, U"*Break* here");
  EXPECT_EQ(frame.At(40, 1).glyph, U'\u28FF');  // beyond the pixels of the text
  // From the second text row on, on 24 rows: the rows move up, the dots stay.
  BrailleCells(*screen, 2, frame);
  EXPECT_EQ(frame.At(2, 0).glyph, U'*');
  EXPECT_EQ(frame.At(22, 21).glyph, U'P');
}

}  // namespace
}  // namespace kelto
