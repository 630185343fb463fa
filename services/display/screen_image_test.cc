/*
 * Draws through DisplayServices into a DisplayState, renders that same state with RenderScreen and
 * compares pixels of the picture with expected colours. The palette test needs no screen and
 * checks the colour conversion by itself. In the others TakeOver comes before any drawing.
 */
#include "services/display/screen_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "services/display/display_services.h"
#include "services/display/font.h"

namespace kelto {
namespace {

TEST(ScreenImageTest, ColourValuesOfTheDefaultPalette) {
  // Entry 6 is the odd one: {170, 85, 0} takes bit 2 for red but bit 4, the one-third bit, for
  // green, so its colour value is 20.
  const Rgb expected[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                            {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                            {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                            {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(RgbOfColourValue(kDefaultPalette[i]), expected[i]) << i;
}

class ScreenImageFixture : public ::testing::Test {
 protected:
  ScreenImageFixture() : state_(std::make_unique<DisplayState>()), display_(*state_) {}
  // Must stay declared before display_: members are initialised in declaration order, and display_
  // is built from *state_.
  std::unique_ptr<DisplayState> state_;
  DisplayServices display_;
};

TEST_F(ScreenImageFixture, GraphicsShowTheCanvasThroughThePalette) {
  display_.TakeOver({}, nullptr);
  display_.SetScreenMode(9);
  display_.SetPixel(10, 20, 1);
  // The last pixel of the picture, index 349 * 640 + 639 = 223999, so a wrong row width or height
  // shows here.
  display_.SetPixel(639, 349, 6);
  const ScreenImage image = RenderScreen(*state_);
  EXPECT_EQ(image.At(10, 20), (Rgb{0, 0, 170}));
  EXPECT_EQ(image.At(639, 349), (Rgb{170, 85, 0}));
  EXPECT_EQ(image.At(11, 20), (Rgb{0, 0, 0}));
}

// Text mode: light grey characters of the 8 × 14 font on black, each cell 8 × 14 pixels at
// 80 columns and twice as wide at 40.
TEST_F(ScreenImageFixture, TextIsDrawnWithTheFont) {
  for (const int columns : {80, 40}) {
    SCOPED_TRACE(columns);
    StartMode start;
    start.columns = static_cast<uint8_t>(columns);
    display_.TakeOver(start, nullptr);
    display_.ClearScreen(-1);
    // Row 2, column 3, both counted from 1, so the cell's top left pixel is (2 * width, 14): (16,
    // 14) at 80 columns and (32, 14) at 40.
    display_.LocateCursor(Int16(2), Int16(3));
    display_.PrintText("A");
    const ScreenImage image = RenderScreen(*state_);
    const int width = 640 / columns;
    const Glyph& glyph = GlyphOf('A');
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < width; ++x) {
        // Bit 0x80 is the leftmost pixel. At width 16 each glyph bit covers two pixels: x = 0 and
        // 1 test 0x80, x = 14 and 15 test 0x01.
        const bool ink = (glyph[static_cast<size_t>(y)] & (0x80 >> (x * 8 / width))) != 0;
        EXPECT_EQ(image.At(2 * width + x, 14 + y), (ink ? Rgb{170, 170, 170} : Rgb{}))
            << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace kelto
