/*
 * Drives DisplayServices against a real DisplayState and checks both what it shows and what it
 * refuses. Each DisplayTest case takes the screen over through Start, perhaps switches to
 * graphics, calls the services, then reads the state's text cells, cursor, palette and canvas
 * directly. Text in graphics is judged by CellsShow and LitOutside, so that no expectation depends
 * on the shapes of the font. After a refused call the tests often check that the state is as it
 * was. The last test leaves the services aside and compares Canvas with a plain array under random
 * writes.
 */
#include "services/display/display_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "services/run_error.h"

namespace kelto {
namespace {

constexpr char kStartLine[] = "Hit CTRL + C at any time to Quit!";
constexpr char kPagePrompt[] = "Press any key to Continue: ";
constexpr char kEndOfFile[] = "End of File!!";

class DisplayTest : public ::testing::Test {
 protected:
  // The state is large (a canvas of 224,000 pixels): it lives on the heap.
  DisplayTest() : state_(std::make_unique<DisplayState>()), display_(*state_) {}

  void Start(StartMode start = {}, StandardStreams* redirected = nullptr) {
    display_.TakeOver(start, redirected);
  }
  void StartInGraphics() {
    Start();
    display_.SetScreenMode(kGraphicsMode);
  }

  std::string RowText(int row, int first = 1, int last = 0) const {
    if (last == 0) last = state_->columns;
    std::string text;
    for (int column = first; column <= last; ++column) {
      text.push_back(static_cast<char>(state_->text.Get(row, column).character));
    }
    return text;
  }
  std::pair<int, int> Cursor() const { return {state_->cursor_row, state_->cursor_column}; }

  // The colours of the cell (row, column) of the graphics screen, row by row: 8 × 14 pixels
  // from x = 8(column − 1), y = 14(row − 1); 8 × 8 on a screen of 43 rows.
  std::vector<uint8_t> Cell(int row, int column) const {
    const int height = state_->rows == 43 ? 8 : 14;
    std::vector<uint8_t> colours;
    for (int y = height * (row - 1); y < height * row; ++y) {
      for (int x = 8 * (column - 1); x < 8 * column; ++x) {
        colours.push_back(state_->canvas.Get(x, y));
      }
    }
    return colours;
  }
  // Whether the cells from (row, column) on show `text` as characters are drawn whatever the
  // font: in colour 15 (3 on a four-colour screen) on colour 0 and nothing else, a space blank,
  // any other character with ink, one picture for each character and different pictures for
  // different characters.
  ::testing::AssertionResult CellsShow(int row, int column, std::string_view text) const {
    // Keeps the first picture of each character. A later cell is held against all of them, so a
    // repeated letter must match itself and a new one must differ from those before.
    std::map<char, std::vector<uint8_t>> pictures;
    for (size_t i = 0; i < text.size(); ++i) {
      const char character = text[i];
      const std::vector<uint8_t> cell = Cell(row, column + static_cast<int>(i));
      const auto ink =
          std::count(cell.begin(), cell.end(), std::min<uint8_t>(15, state_->colour_limit));
      const auto background = std::count(cell.begin(), cell.end(), uint8_t{0});
      if (ink + background != static_cast<long>(cell.size())) {
        return ::testing::AssertionFailure() << "'" << character << "' has other colours";
      }
      if ((character == ' ') != (ink == 0)) {
        return ::testing::AssertionFailure() << "'" << character << "' has " << ink << " ink";
      }
      for (const auto& [other, picture] : pictures) {
        if ((other == character) != (picture == cell)) {
          return ::testing::AssertionFailure()
                 << "'" << character << "' at " << i << " against '" << other << "'";
        }
      }
      pictures.emplace(character, cell);
    }
    return ::testing::AssertionSuccess();
  }
  // The number of canvas pixels outside the box [x0, x1] × [y0, y1] that are not colour 0.
  int LitOutside(int x0, int y0, int x1, int y1) const {
    // A box that ends before it begins, such as (0, 0, -1, -1), holds no pixel, so the whole
    // canvas is counted; the tests use it to ask for a wholly black screen.
    int lit = 0;
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
        if (!inside && state_->canvas.Get(x, y) != 0) ++lit;
      }
    }
    return lit;
  }
  // Goes through SetPixel and so needs the graphics mode: in text mode the first pixel would raise
  // the error. It lays down colour that a later clear has to remove.
  void FillCanvas(uint8_t colour) {
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        display_.SetPixel(Int16::FromLong(x), Int16::FromLong(y), Int16::FromLong(colour));
      }
    }
  }

  // Declared before display_, because members are built in this order and display_ is given
  // *state_; it is also destroyed after display_, which keeps the reference.
  std::unique_ptr<DisplayState> state_;
  DisplayServices display_;
};

StartMode Screen(uint8_t columns, uint8_t rows, CursorShape cursor = {}) {
  StartMode start;
  start.columns = columns;
  start.rows = rows;
  start.cursor = cursor;
  return start;
}

// Fails when nothing is thrown and when the RunError carries another number. It looks at the error
// alone: that nothing changed is for the caller to check.
template <typename Call>
void ExpectIllegalFunctionCall(Call call) {
  try {
    call();
    ADD_FAILURE() << "no error raised";
  } catch (const RunError& error) {
    EXPECT_EQ(error.id(), static_cast<uint16_t>(ErrorNumber::kIllegalFunctionCall));
  }
}

// The 33 characters take columns 23 to 55, within the 58 that remain, so the line stays on row 1;
// the line end of PrintText then puts the cursor at (2, 1).
TEST_F(DisplayTest, StartLineLandsAtRowOneColumn23) {
  Start();
  display_.ClearScreen(-1);
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  EXPECT_FALSE(state_->cursor_visible);
  display_.LocateCursor(Int16(1), Int16(23));
  display_.PrintText(kStartLine);
  EXPECT_EQ(RowText(1, 23, 55), kStartLine);
  EXPECT_EQ(RowText(1, 1, 22), std::string(22, ' '));
  EXPECT_EQ(RowText(1, 56), std::string(25, ' '));
  EXPECT_EQ(state_->text.Get(1, 23).attribute, kTextAttribute);
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
}

// From column 23 only 18 of the 40 columns remain, too few for 33 characters, so the whole text
// begins on row 2 instead of breaking at the edge.
TEST_F(DisplayTest, StartLineOnAFortyColumnScreenMovesToTheNextRow) {
  Start(Screen(40, 25));
  display_.ClearScreen(-1);
  display_.LocateCursor(Int16(1), Int16(23));
  display_.PrintText(kStartLine);
  EXPECT_EQ(RowText(1), std::string(40, ' '));
  EXPECT_EQ(RowText(2, 1, 33), kStartLine);
  EXPECT_EQ(Cursor(), std::make_pair(3, 1));
}

TEST_F(DisplayTest, PagePromptIsWhiteOnBlackInItsCellsWithoutScrolling) {
  StartInGraphics();
  FillCanvas(1);
  display_.ClearScreen(-1);
  display_.LocateCursor(Int16(23), Int16(23));
  display_.PrintText(kPagePrompt);
  EXPECT_TRUE(CellsShow(23, 23, kPagePrompt));
  // Column 23 begins at x = 8 × 22 = 176 and row 23 at y = 14 × 22 = 308; 27 characters end at x =
  // 391, y = 321. The line end then goes to row 24, the bottom of the window, which needs no
  // scroll yet.
  EXPECT_EQ(LitOutside(176, 308, 391, 321), 0);
  EXPECT_EQ(Cursor(), std::make_pair(24, 1));
  EXPECT_EQ(display_.scroll_count(), 0u);
}

TEST_F(DisplayTest, EndOfFileInGraphicsIsDrawnAtRowOne) {
  StartInGraphics();
  FillCanvas(1);
  display_.LocateCursor(Int16(23), Int16(23));
  display_.PrintText(kPagePrompt);
  display_.ClearScreen(-1);
  EXPECT_EQ(LitOutside(0, 0, -1, -1), 0);  // wholly black
  display_.PrintText(kEndOfFile);
  EXPECT_TRUE(CellsShow(1, 1, kEndOfFile));
  EXPECT_EQ(LitOutside(0, 0, 103, 13), 0);
}

TEST_F(DisplayTest, RealSwitchSetsUpGraphicsAndASecondChangesNothing) {
  Start();
  display_.LocateCursor(Int16(5), Int16(7));
  state_->palette[3] = 0x11;
  display_.SetScreenMode(kGraphicsMode);
  EXPECT_EQ(state_->mode, kGraphicsMode);
  EXPECT_EQ(state_->palette, kDefaultPalette);
  EXPECT_EQ(state_->rows, 25);
  EXPECT_EQ(state_->columns, 80);
  EXPECT_EQ(state_->window_bottom, 24);
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  EXPECT_EQ(LitOutside(0, 0, -1, -1), 0);

  // A pixel, a character, a cursor position and a palette entry serve as marks: a repeated call
  // that set the mode up again would lose them.
  display_.SetPixel(100, 100, 1);
  display_.PrintText("x");
  display_.LocateCursor(Int16(9), Int16(9));
  state_->palette[3] = 0x11;
  display_.SetScreenMode(kGraphicsMode);
  EXPECT_EQ(state_->canvas.Get(100, 100), 1);
  EXPECT_TRUE(CellsShow(1, 1, "x"));
  EXPECT_EQ(state_->palette[3], 0x11);
  EXPECT_EQ(Cursor(), std::make_pair(9, 9));
}

TEST_F(DisplayTest, SetScreenModeRefusesUnknownModesAndGraphicsWithoutADisplay) {
  Start();
  display_.PrintText("kept");
  // The whole 16-bit number counts: 0x109 is not taken as 9, nor 0x100 as 0, unlike a colour, of
  // which SetPixel uses the low byte.
  for (const int mode : {-1, 1, 2, 6, 11, 0x109, 0x100}) {
    SCOPED_TRACE(mode);
    ExpectIllegalFunctionCall([&] { display_.SetScreenMode(Int16::FromLong(mode)); });
  }
  state_->can_show_graphics = false;
  ExpectIllegalFunctionCall([&] { display_.SetScreenMode(kGraphicsMode); });
  EXPECT_EQ(state_->mode, kTextMode);
  EXPECT_EQ(RowText(1, 1, 4), "kept");
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
}

TEST_F(DisplayTest, SetPixelClampsTheColourToItsLowByteAndFifteen) {
  StartInGraphics();
  // The low byte is taken first and clamped after: 256 becomes 0 and 257 becomes 1, where clamping
  // first would give 15 for both. -1 has the low byte 255 and so ends at 15.
  const struct {
    int colour;
    uint8_t drawn;
  } cases[] = {{0, 0}, {1, 1}, {15, 15}, {16, 15}, {255, 15}, {256, 0}, {257, 1}, {-1, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    display_.SetPixel(320, 175, Int16::FromLong(c.colour));
    EXPECT_EQ(state_->canvas.Get(320, 175), c.drawn);
  }
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(DisplayTest, SetPixelDropsPointsOffTheCanvasAndDrawsItsCorners) {
  StartInGraphics();
  // One step beyond each edge, and the extremes of the 16-bit range. Such points are dropped
  // without an error, and the count over the whole canvas would also show one that landed
  // elsewhere.
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 0}, {0, 350}, {-32768, 32767}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    display_.SetPixel(Int16::FromLong(x), Int16::FromLong(y), 15);
  }
  EXPECT_EQ(LitOutside(0, 0, -1, -1), 0);
  for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 349}, {639, 349}}) {
    display_.SetPixel(Int16::FromLong(x), Int16::FromLong(y), 2);
    EXPECT_EQ(state_->canvas.Get(x, y), 2);
  }
}

TEST_F(DisplayTest, SetPixelInTheTextModeIsRefused) {
  Start();
  ExpectIllegalFunctionCall([&] { display_.SetPixel(0, 0, 1); });
}

TEST_F(DisplayTest, LocateCursorRefusalsWithAndWithoutTheFunctionKeyLine) {
  Start();
  // Row 25 can be addressed only while the key line does not occupy it. Values with a high byte,
  // such as 0x101, are refused rather than cut to 1.
  const struct {
    std::optional<int> row, column;
    bool accepted_without_line, accepted_with_line;
  } cases[] = {
      {25, 1, true, false},     {24, 80, true, true},           {1, 1, true, true},
      {0, 1, false, false},     {26, 1, false, false},          {1, 0, false, false},
      {1, 81, false, false},    {-1, 1, false, false},          {0x101, 1, false, false},
      {1, 0x101, false, false}, {std::nullopt, 80, true, true}, {25, std::nullopt, true, false},
  };
  for (const bool line : {false, true}) {
    state_->function_key_line = line;
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "line " << line << " at " << c.row.value_or(-99) << ","
                                      << c.column.value_or(-99));
      // A known place before each case: a refusal must leave the cursor at (3, 4), and a missing
      // row or column is filled from it, so no row with column 80 gives (3, 80).
      display_.LocateCursor(Int16(3), Int16(4));
      const auto row = c.row ? std::optional(Int16::FromLong(*c.row)) : std::nullopt;
      const auto column = c.column ? std::optional(Int16::FromLong(*c.column)) : std::nullopt;
      if (line ? c.accepted_with_line : c.accepted_without_line) {
        display_.LocateCursor(row, column);
        EXPECT_EQ(Cursor(), std::make_pair(c.row.value_or(3), c.column.value_or(4)));
      } else {
        ExpectIllegalFunctionCall([&] { display_.LocateCursor(row, column); });
        EXPECT_EQ(Cursor(), std::make_pair(3, 4));
      }
    }
  }
}

TEST_F(DisplayTest, FitTestAtTheRemainingWidthAndOneMore) {
  Start();
  // At column 23, 80 − 23 + 1 = 58 characters remain: 58 stay on row 5, 59 start on row 6. At
  // column 1 even 256 characters stay, as a fresh row would offer no more room; from column 2 they
  // move.
  const struct {
    int column;
    int length;
    int first_row, first_column;
  } cases[] = {
      {23, 58, 5, 23}, {23, 59, 6, 1}, {80, 1, 5, 80}, {80, 2, 6, 1},
      {1, 80, 5, 1},   {1, 255, 5, 1}, {1, 256, 5, 1}, {2, 256, 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes at column " << c.column);
    display_.ClearScreen(-1);
    display_.LocateCursor(Int16(5), Int16::FromLong(c.column));
    display_.PrintText(std::string(static_cast<size_t>(c.length), 'a'));
    EXPECT_EQ(state_->text.Get(c.first_row, c.first_column).character, 'a');
    // The row of the last character plus one. The length − 1 matters when the text ends in the
    // last column: for 80 characters from column 1, 79 / 80 is 0, so the cursor ends on row 6, not
    // 7, because the wrap is still pending when the line end comes.
    const int end = (c.first_column - 1 + c.length - 1) / 80 + c.first_row + 1;
    EXPECT_EQ(Cursor(), std::make_pair(end, 1)) << "one line end after the text";
  }
}

TEST_F(DisplayTest, DeferredWrapWaitsForTheNextCharacter) {
  Start();
  display_.ConsoleWrite(std::string(80, 'a'));
  // Column 81 is one past the screen and means that a wrap is pending; code that uses the cursor
  // as a cell must allow for it.
  EXPECT_EQ(Cursor(), std::make_pair(1, 81));
  display_.ConsoleWrite("b");
  EXPECT_EQ(state_->text.Get(2, 1).character, 'b');
  EXPECT_EQ(Cursor(), std::make_pair(2, 2));
  display_.ConsoleWrite("\r");
  EXPECT_EQ(Cursor(), std::make_pair(3, 1));
}

TEST_F(DisplayTest, EchoGetsTheDeferredWrapBeforeTheCharacter) {
  struct Recorder final : ConsoleEcho {
    void Echo(std::string_view characters) override { echoed.append(characters); }
    std::string echoed;
  } recorder;
  Start();
  display_.SetEcho(&recorder);
  // The wrap is echoed as CR and LF only when B forces it, not after the 80th character.
  display_.ConsoleWrite(std::string(80, 'a') + "B");
  display_.ConsoleWrite("c", OutputRoute::kScreen);  // the line editor's echo: screen only
  EXPECT_EQ(recorder.echoed, std::string(80, 'a') + "\r\nB");
  // The services keep a bare pointer, and recorder goes out of scope before the fixture's display_
  // does.
  display_.SetEcho(nullptr);
}

// The window ends at row 24, and a line end on row 24 or 25 scrolls rows 1 to 24 up by one. So the
// first text leaves the screen, the second moves to row 1, and the cursor ends at (24, 1) either
// way.
TEST_F(DisplayTest, PrintingOnRows24And25ScrollsTheWindowAndKeepsRow25) {
  for (const int mode : {kTextMode, kGraphicsMode}) {
    for (const int row : {24, 25}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " row " << row);
      Start();
      if (mode == kGraphicsMode) display_.SetScreenMode(kGraphicsMode);
      display_.LocateCursor(Int16(1), Int16(1));
      display_.PrintText("top");
      display_.LocateCursor(Int16(2), Int16(1));
      display_.PrintText("second");
      display_.LocateCursor(Int16(25), Int16(1));
      // ConsoleWrite adds no line end; PrintText here would scroll the window before the case
      // begins.
      display_.ConsoleWrite("last");
      if (mode == kGraphicsMode) display_.SetPixel(5, 30, 1);  // in text row 3
      display_.LocateCursor(Int16::FromLong(row), Int16(1));
      display_.PrintText("new");
      EXPECT_EQ(RowText(1, 1, 6), "second");
      // The text printed on row 24 moves up with the scroll; the one on row 25 stays.
      EXPECT_EQ(RowText(25, 1, 4), row == 25 ? "newt" : "last");
      EXPECT_EQ(RowText(23, 1, 3), row == 25 ? "   " : "new");
      EXPECT_EQ(RowText(24, 1, 3), "   ");
      EXPECT_EQ(Cursor(), std::make_pair(24, 1));
      if (mode == kGraphicsMode) {
        EXPECT_TRUE(CellsShow(1, 1, "second"));
        // The scroll moves the canvas by one cell, 14 pixels: the pixel goes from y = 30 to y =
        // 16.
        EXPECT_EQ(state_->canvas.Get(5, 16), 1) << "graphics move with the text";
        EXPECT_EQ(state_->canvas.Get(5, 30), 0);
        EXPECT_TRUE(CellsShow(25, 1, row == 25 ? "newt" : "last"));
        EXPECT_TRUE(CellsShow(23, 1, row == 25 ? "   " : "new"));
        EXPECT_TRUE(CellsShow(24, 1, "   "));
      }
    }
  }
}

TEST_F(DisplayTest, ClearScreenCodesInBothModes) {
  // Code 1 does nothing in text mode but clears everything in graphics; code 2 spares row 25 in
  // both. The canvas_cleared column is read in graphics only.
  const struct {
    int code;
    bool text_rows_cleared, canvas_cleared, last_row_cleared, cursor_home;
  } text_mode[] = {{-1, true, false, true, true},
                   {0, true, false, true, true},
                   {1, false, false, false, false},
                   {2, true, false, false, true}},
    graphics_mode[] = {{-1, true, true, true, true},
                       {0, true, true, true, true},
                       {1, true, true, true, true},
                       {2, true, true, false, true}};
  for (const int mode : {kTextMode, kGraphicsMode}) {
    for (const auto& c : mode == kTextMode ? text_mode : graphics_mode) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " code " << c.code);
      Start();
      if (mode == kGraphicsMode) display_.SetScreenMode(kGraphicsMode);
      display_.LocateCursor(Int16(25), Int16(1));
      display_.ConsoleWrite("last");
      display_.LocateCursor(Int16(3), Int16(1));
      display_.ConsoleWrite("text");
      if (mode == kGraphicsMode) display_.SetPixel(300, 200, 1);
      display_.ClearScreen(Int16::FromLong(c.code));
      EXPECT_EQ(RowText(3, 1, 4), c.text_rows_cleared ? "    " : "text");
      EXPECT_EQ(RowText(25, 1, 4), c.last_row_cleared ? "    " : "last");
      EXPECT_EQ(Cursor(), c.cursor_home ? std::make_pair(1, 1) : std::make_pair(3, 5));
      if (mode == kGraphicsMode) {
        EXPECT_EQ(state_->canvas.Get(300, 200), c.canvas_cleared ? 0 : 1);
        EXPECT_TRUE(CellsShow(3, 1, c.text_rows_cleared ? "    " : "text"));
        EXPECT_TRUE(CellsShow(25, 1, c.last_row_cleared ? "    " : "last"));
      }
    }
  }
}

TEST_F(DisplayTest, ClearScreenRefusesOtherCodesAndChangesNothing) {
  StartInGraphics();
  display_.SetPixel(1, 1, 1);
  display_.PrintText("kept");
  // 255 and 0x100 share the low bytes of the valid codes -1 and 0, and are refused all the same.
  for (const int code : {-2, 3, 255, -32768, 0x100}) {
    SCOPED_TRACE(code);
    ExpectIllegalFunctionCall([&] { display_.ClearScreen(Int16::FromLong(code)); });
  }
  EXPECT_TRUE(CellsShow(1, 1, "kept"));
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
}

TEST_F(DisplayTest, FunctionKeyLineStandsOnRow25AfterEveryClear) {
  for (const int mode : {kTextMode, kGraphicsMode}) {
    SCOPED_TRACE(mode);
    Start();
    if (mode == kGraphicsMode) display_.SetScreenMode(kGraphicsMode);
    state_->function_key_line = true;
    display_.ClearScreen(-1);
    EXPECT_EQ(RowText(25),
              "1       2       3       4       5       6       7       8       9       10      ");
    EXPECT_EQ(Cursor(), std::make_pair(1, 1));
    if (mode == kGraphicsMode) {
      // Ten fields of 8 columns: the tenth begins at column 9 × 8 + 1 = 73. Row 25 covers y from
      // 336 to 349, so the second check says that the rest is black.
      EXPECT_TRUE(CellsShow(25, 73, "10"));
      EXPECT_EQ(LitOutside(0, 336, 639, 349), 0);
    }
  }
}

// The canvas is 350 pixels high, and 43 rows of 8 pixels take 344 of them. Row 23 therefore begins
// at y = 8 × 22 = 176 rather than 308, and ends at 183.
TEST_F(DisplayTest, FortyThreeRowScreenGivesGraphicsRowsOfEightPixels) {
  Start(Screen(80, 43));
  EXPECT_EQ(state_->window_bottom, 42);
  display_.SetScreenMode(kGraphicsMode);
  EXPECT_EQ(state_->rows, 43);
  EXPECT_EQ(state_->window_bottom, 42);
  display_.LocateCursor(Int16(23), Int16(23));
  display_.PrintText(kPagePrompt);
  EXPECT_TRUE(CellsShow(23, 23, kPagePrompt));
  EXPECT_EQ(LitOutside(176, 176, 391, 183), 0);
  display_.LocateCursor(Int16(43), Int16(1));
  ExpectIllegalFunctionCall([&] { display_.LocateCursor(Int16(44), Int16(1)); });
}

TEST_F(DisplayTest, SixtyFourKilobytesGiveFourColours) {
  Start();
  // Set after Start and before the switch, so that SetScreenMode already finds it.
  state_->display_memory_64kb = true;
  display_.SetScreenMode(kGraphicsMode);
  EXPECT_EQ(state_->palette[0], 0x00);
  EXPECT_EQ(state_->palette[1], 0x3B);
  EXPECT_EQ(state_->palette[2], 0x3D);
  EXPECT_EQ(state_->palette[3], 0x3F);
  for (const auto& [colour, drawn] : {std::pair{2, 2}, {3, 3}, {4, 3}, {15, 3}, {200, 3}}) {
    display_.SetPixel(7, 7, Int16::FromLong(colour));
    EXPECT_EQ(state_->canvas.Get(7, 7), drawn) << colour;
  }
  display_.PrintText(kEndOfFile);
  EXPECT_TRUE(CellsShow(1, 1, kEndOfFile));  // in colour 3
}

// While the mode has not changed, the restore gives back the cursor's shape and leaves the text
// and the position. After a switch to graphics it clears the screen and homes the cursor, with a
// copy kept of the text that stood there.
TEST_F(DisplayTest, RestoreStartModeClearsOnlyAfterAModeChange) {
  Start(Screen(80, 25, {11, 12}));
  display_.PrintText("before");
  display_.RestoreStartMode();
  EXPECT_EQ(RowText(1, 1, 6), "before");
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
  EXPECT_EQ(state_->text_before_restore.rows, 0);  // nothing cleared: nothing kept
  EXPECT_TRUE(state_->cursor_visible);
  EXPECT_EQ(state_->cursor_shape, (CursorShape{11, 12}));

  Start(Screen(80, 25, {11, 12}));
  display_.PrintText("before");
  display_.SetScreenMode(kGraphicsMode);
  display_.PrintText(kEndOfFile);
  display_.RestoreStartMode();
  EXPECT_EQ(state_->mode, kTextMode);
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  // What the cleared screen said is kept for a presenter.
  const TextSnapshot& kept = state_->text_before_restore;
  EXPECT_EQ(kept.rows, 25);
  EXPECT_EQ(kept.columns, 80);
  EXPECT_EQ(kept.At(1, 1), 'E');
  EXPECT_EQ(kept.At(1, 13), '!');
  EXPECT_EQ(kept.At(1, 14), ' ');
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  EXPECT_TRUE(state_->cursor_visible);
  EXPECT_EQ(state_->cursor_shape, (CursorShape{11, 12}));
}

TEST_F(DisplayTest, RedirectedOutputTakesTheTextsAndItsOwnColumn) {
  MemoryStandardStreams streams("", false, true);
  Start({}, &streams);
  display_.ClearScreen(-1);
  display_.LocateCursor(Int16(1), Int16(23));
  // The fit test counts from the output's column 1, not from the cursor's 23. After the 50 letters
  // the output is at column 51, so the next 31 do not fit and a line end goes out first.
  display_.PrintText(kStartLine);
  display_.ConsoleWrite(std::string(50, 'a'));
  display_.PrintText(std::string(31, 'b'));  // 30 columns left on the output
  EXPECT_EQ(streams.output(), std::string(kStartLine) + "\r\n" + std::string(50, 'a') + "\r\n" +
                                  std::string(31, 'b') + "\r\n");
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  EXPECT_EQ(Cursor(), std::make_pair(1, 23));
}

}  // namespace
}  // namespace kelto

namespace kelto {
namespace {

// Clearing skips the rows known to hold colour 0: after any mix of drawing, filling and
// moving, every pixel must still be what a plain model of the canvas says.
TEST(CanvasTest, ClearingAfterAnyMixOfWritesLeavesWhatTheWritesMade) {
  auto canvas = std::make_unique<Canvas>();
  std::vector<uint8_t> model(kCanvasWidth * kCanvasHeight, 0);
  // A fixed seed gives the same sequence in every run, so a failing step can be reached again.
  std::mt19937 random(350);
  const auto at = [](int x, int y) { return static_cast<size_t>(y * kCanvasWidth + x); };
  for (int step = 0; step < 400; ++step) {
    const int first = static_cast<int>(random() % kCanvasHeight);
    const int last = first + static_cast<int>(random() % (kCanvasHeight - first));
    const uint8_t colour = random() % 3 == 0 ? 0 : static_cast<uint8_t>(random() % 16);
    switch (random() % 4) {
      case 0:
        for (int i = 0; i < 20; ++i) {
          const int x = static_cast<int>(random() % kCanvasWidth);
          canvas->Set(x, first, colour);
          model[at(x, first)] = colour;
        }
        break;
      case 1:
        canvas->FillRows(first, last, colour);
        for (int y = first; y <= last; ++y) {
          for (int x = 0; x < kCanvasWidth; ++x) model[at(x, y)] = colour;
        }
        break;
      case 2:
        // From row 0 nothing can move up, and a first of 0 would divide by zero in the remainder
        // below.
        if (first == 0) break;
        {
          const int by = 1 + static_cast<int>(random() % first);
          // The distance is at most first, so the target never lies above row 0. The model copies
          // from the top row down, which reads an overlapping row before it is overwritten. Rows
          // left behind keep their contents: with rows 10 to 12 moved by 2, rows 11 and 12 stay as
          // they were.
          canvas->MoveRowsUp(first, last, by);
          for (int y = first; y <= last; ++y) {
            for (int x = 0; x < kCanvasWidth; ++x) model[at(x, y - by)] = model[at(x, y)];
          }
        }
        break;
      default:
        if (random() % 2 == 0) {  // the whole screen, as a page's clear
          canvas->Fill(0);
          std::fill(model.begin(), model.end(), 0);
          break;
        }
        canvas->FillRows(first, last, 0);
        for (int y = first; y <= last; ++y) {
          for (int x = 0; x < kCanvasWidth; ++x) model[at(x, y)] = 0;
        }
    }
    // The whole canvas is compared after each step, not only the rows just written, so a wrongly
    // skipped row shows at the step that caused it.
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        ASSERT_EQ(canvas->Get(x, y), model[at(x, y)]) << "step " << step << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace kelto
