/*
 * Checks the text taken from a screen: which rows and blanks are kept, how control codes come out,
 * and what the mode changes.
 */
#include "host/text/text_left_on_screen.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelto {
namespace {

// Writes one cell per byte, moving right from `column`; it does not wrap to the next row.
void Put(DisplayState& screen, int row, int column, std::string_view text) {
  for (const char c : text) screen.text.Set(row, column++, {static_cast<uint8_t>(c), 7});
}

TEST(TextLeftOnScreenTest, RowsUpToTheLastWrittenWithoutTrailingBlanks) {
  auto screen = std::make_unique<DisplayState>();
  EXPECT_EQ(TextLeftOnScreen(*screen), "");
  Put(*screen, 1, 23, "Hit CTRL + C at any time to Quit!");
  Put(*screen, 3, 1, "End of File!!");
  // Text from column 23 has 22 blanks before it, and the untouched row 2 remains as an empty line.
  EXPECT_EQ(TextLeftOnScreen(*screen),
            std::string(22, ' ') + "Hit CTRL + C at any time to Quit!\n\nEnd of File!!\n");
}

TEST(TextLeftOnScreenTest, ControlCodesShowAsTheirGlyphs) {
  auto screen = std::make_unique<DisplayState>();
  Put(*screen, 1, 1, "\x1b[2J\x07");
  // FFh counts as blank but is not trimmed here, as column 7 holds a glyph after it.
  screen->text.Set(1, 6, {0xFF, 7});
  screen->text.Set(1, 7, {0x01, 7});
  // Escape is a left arrow and BEL a dot; nothing is a control code.
  EXPECT_EQ(TextLeftOnScreen(*screen), "\u2190[2J\u2022 \u263A\n");
}

TEST(TextLeftOnScreenTest, GraphicsScreenLeavesNothingButItsTextRowsCanBeHad) {
  auto screen = std::make_unique<DisplayState>();
  Put(*screen, 1, 1, "End of File!!");
  screen->mode = kGraphicsMode;
  EXPECT_EQ(TextLeftOnScreen(*screen), "");
  EXPECT_EQ(TextRowsOnScreen(*screen), "End of File!!\n");
}

}  // namespace
}  // namespace kelto
