// What the window draws: the screenshots' picture, the cursor's rows and blink, and where the
// screen stands in the window.
#include "host/window/screen_pixels.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/window/shown_area.h"
#include "services/display/screen_image.h"

namespace kelto {
namespace {

using std::chrono::milliseconds;

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGrey = 0xFFAAAAAA;

// The function of this name in screen_pixels.cc is local to that file, so the expected words are
// packed here independently.
uint32_t Argb(Rgb rgb) {
  return 0xFF000000u | uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue;
}

struct Pixels {
  // Drawing that stepped by kCanvasWidth instead of the pitch would slip 3 pixels a row and fail
  // the comparison.
  static constexpr int kPitch = kCanvasWidth + 3;  // a texture's rows may be longer
  // The filler's top byte is 0x12, while drawn pixels have 0xFF there, so a pixel left unwritten
  // cannot pass for a drawn one.
  std::vector<uint32_t> words = std::vector<uint32_t>(kPitch * kCanvasHeight, 0x12345678);
  uint32_t At(int x, int y) const { return words[static_cast<size_t>(y * kPitch + x)]; }
};

Pixels Draw(const DisplayState& screen, bool cursor_lit) {
  Pixels pixels;
  DrawScreen(screen, cursor_lit, pixels.words.data(), Pixels::kPitch);
  return pixels;
}

void ExpectSameAsScreenshot(const DisplayState& screen) {
  const ScreenImage image = RenderScreen(screen);
  const Pixels pixels = Draw(screen, false);
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      // ASSERT leaves this helper at the first wrong pixel, but the calling test goes on to its
      // next screen.
      ASSERT_EQ(pixels.At(x, y), Argb(image.At(x, y))) << x << "," << y;
    }
  }
}

TEST(ScreenPixelsTest, BothModesAreWhatTheScreenshotsShow) {
  DisplayState text;
  text.text.Set(1, 1, {'A', 0x07});
  text.text.Set(25, 80, {0xDB, 0x1E});  // yellow on blue, the last cell
  text.text.Set(12, 40, {'g', 0x8C});   // the blink bit
  ExpectSameAsScreenshot(text);

  DisplayState narrow;
  // Cells of 16 × 8: glyph columns are doubled, and six black lines remain at the bottom.
  narrow.columns = 40;
  narrow.rows = 43;
  narrow.text.Set(43, 40, {'W', 0x70});
  ExpectSameAsScreenshot(narrow);

  DisplayState graphics;
  graphics.mode = kGraphicsMode;
  // A diagonal that starts again at the top at x = 350 and runs through all sixteen colours.
  for (int x = 0; x < kCanvasWidth; ++x) graphics.canvas.Set(x, x % kCanvasHeight, x % 16);
  graphics.palette[3] = 0x3E;
  ExpectSameAsScreenshot(graphics);
}

TEST(ScreenPixelsTest, CursorShapesCoverTheirPartOfTheCell) {
  // A range reaching past the cell is cut at its last row (11..20 becomes 11..13), and a start
  // after the end gives no rows.
  const struct {
    CursorShape shape;
    int cell_height;
    CursorRows rows;
  } cases[] = {
      {{7, 7}, 14, {12, 13}},  // the line editor's line at the bottom
      {{4, 7}, 14, {7, 13}},   // and its lower half
      {{6, 7}, 14, {10, 13}},  // the usual start shape
      {{0, 7}, 14, {0, 13}},    {{7, 7}, 8, {7, 7}}, {{12, 12}, 14, {12, 12}},
      {{11, 20}, 14, {11, 13}}, {{5, 3}, 14, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CursorRowsOf(c.shape, c.cell_height), c.rows)
        << int{c.shape.start} << ".." << int{c.shape.end} << " in " << c.cell_height;
  }
}

TEST(ScreenPixelsTest, CursorIsDrawnLitInItsCellOnlyInTextMode) {
  DisplayState screen;
  screen.cursor_row = 3;
  screen.cursor_column = 81;  // the deferred wrap: it stands in the last column
  screen.cursor_visible = true;
  screen.cursor_shape = CursorShape{7, 7};
  const Pixels lit = Draw(screen, true);
  // Counted from 0: column 80 begins at x = 632, and row 3 at y = 28.
  const int left = 79 * 8;
  const int top = 2 * 14;
  for (int y = top; y < top + 14; ++y) {
    for (int x = left; x < left + 8; ++x) {
      // Shape 7..7 fills rows 12 and 13 of a 14-row cell, here y = 40 and 41; the blank cell above
      // stays black.
      EXPECT_EQ(lit.At(x, y), y >= top + 12 ? kGrey : kBlack) << x << "," << y;
    }
  }
  EXPECT_EQ(Draw(screen, false).At(left, top + 13), kBlack);

  screen.cursor_visible = false;
  EXPECT_TRUE(ShownCursorRows(screen).empty());
  EXPECT_EQ(Draw(screen, true).At(left, top + 13), kBlack);
  screen.cursor_visible = true;
  // Visibility is back on, so only the mode can account for the empty rows.
  screen.mode = kGraphicsMode;
  EXPECT_TRUE(ShownCursorRows(screen).empty());
}

// Each phase includes its first millisecond and not its last bound: 266 is lit, 267 dark, 534 lit
// again. From 300 the next change is 534 - 300 = 234 away.
TEST(ScreenPixelsTest, CursorBlinksEvery267Milliseconds) {
  EXPECT_TRUE(CursorLitAt(milliseconds(0)));
  EXPECT_TRUE(CursorLitAt(milliseconds(266)));
  EXPECT_FALSE(CursorLitAt(milliseconds(267)));
  EXPECT_TRUE(CursorLitAt(milliseconds(534)));
  EXPECT_EQ(UntilCursorBlinks(milliseconds(0)), milliseconds(267));
  EXPECT_EQ(UntilCursorBlinks(milliseconds(300)), milliseconds(234));
}

TEST(ScreenPixelsTest, ScreenStandsInTheWindowByWholeStepsAt4To3) {
  // 1300 × 1000 holds two steps, and the 20 and 40 pixels left over are halved into margins. 600 ×
  // 300 holds none, so the height limits the width to 300 * 640 / 480 = 400.
  const struct {
    int width, height;
    ShownArea area;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
      {1300, 1000, {10, 20, 1280, 960}},  {1920, 1080, {320, 60, 1280, 960}},
      {1279, 2000, {319, 760, 640, 480}}, {320, 480, {0, 120, 320, 240}},
      {600, 300, {100, 0, 400, 300}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownAreaIn(c.width, c.height), c.area) << c.width << "x" << c.height;
  }
  // The title bar's 64 comes off the height first: (1080 - 64) / 480 gives 2, fewer than the 3
  // that the width allows. For 800 × 500 the height gives 0, which is raised to 1.
  EXPECT_EQ(StartSteps(1920, 1080), 2);
  EXPECT_EQ(StartSteps(1600, 1200), 2);
  EXPECT_EQ(StartSteps(3840, 2160), 4);
  EXPECT_EQ(StartSteps(800, 500), 1);
}

}  // namespace
}  // namespace kelto
