#include "host/terminal/indexed_picture.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelto {
namespace {

// The number of runs of equal colours along a row or a column of the picture, colour 0 left out.
int RunsAlongRow(const IndexedPicture& picture, int y) {
  int runs = 0;
  for (int x = 0; x < picture.width; ++x) {
    runs += picture.At(x, y) != 0 && (x == 0 || picture.At(x, y) != picture.At(x - 1, y));
  }
  return runs;
}
int RunsAlongColumn(const IndexedPicture& picture, int x) {
  int runs = 0;
  for (int y = 0; y < picture.height; ++y) {
    runs += picture.At(x, y) != 0 && (y == 0 || picture.At(x, y) != picture.At(x, y - 1));
  }
  return runs;
}

TEST(ScaleCanvas, EveryBitCellKeepsAPixelDownTo214By88) {
  auto screen = std::make_unique<DisplayState>();
  // Cells of 3 × 4 pixels, as a page's from x = 13 and y = 1 (13 % 3 == 1), over the whole
  // canvas, each in another colour than its neighbours: a cell that lost all its pixels would
  // join two runs of one colour. The part cells at the edges are colour 0.
  constexpr int kLeft = 1;
  constexpr int kTop = 1;
  constexpr int kColumns = (kCanvasWidth - kLeft) / 3;
  constexpr int kRows = (kCanvasHeight - kTop) / 4;
  for (int y = kTop; y < kTop + 4 * kRows; ++y) {
    for (int x = kLeft; x < kLeft + 3 * kColumns; ++x) {
      const int column = (x - kLeft) / 3;
      const int row = (y - kTop) / 4;
      screen->canvas.Set(x, y, static_cast<uint8_t>(1 + column % 2 + 2 * (row % 2)));
    }
  }
  for (const PixelSize size :
       {PixelSize{214, 88}, PixelSize{214, 160}, PixelSize{398, 299}, PixelSize{503, 377},
        PixelSize{640, 350}, PixelSize{1000, 750}, PixelSize{1360, 1020}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    const IndexedPicture picture = ScaleCanvas(*screen, size);
    ASSERT_EQ(picture.width, size.width);
    ASSERT_EQ(picture.height, size.height);
    for (const int y : {size.height / 2, size.height / 3 + 1}) {
      EXPECT_EQ(RunsAlongRow(picture, y), kColumns);
    }
    for (const int x : {size.width / 2, size.width / 3 + 1}) {
      EXPECT_EQ(RunsAlongColumn(picture, x), kRows);
    }
  }
}

TEST(ScaleCanvas, PixelsAreColourNumbersWithThePalettesColours) {
  auto screen = std::make_unique<DisplayState>();
  screen->canvas.Fill(1);
  screen->canvas.Set(639, 349, 15);
  const IndexedPicture picture = ScaleCanvas(*screen, {320, 175});
  EXPECT_EQ(picture.At(0, 0), 1);
  EXPECT_EQ(picture.At(319, 174), 15);  // the centre of the last pixel lies on the last one
  EXPECT_EQ(picture.palette[1], (Rgb{0, 0, 170}));
  // A text cell with a character is shown as text: under it the picture is background.
  screen->text.Set(2, 3, {'A', 7});
  const IndexedPicture with_text = ScaleCanvas(*screen, {640, 350});
  EXPECT_EQ(with_text.At(16, 14), 0);
  EXPECT_EQ(with_text.At(23, 27), 0);
  EXPECT_EQ(with_text.At(24, 27), 1);
  EXPECT_EQ(with_text.At(16, 28), 1);
  EXPECT_EQ(picture.palette[6], (Rgb{170, 85, 0}));
}

TEST(IndexedPicture, FillIsCutAtTheEdges) {
  IndexedPicture picture;
  picture.width = 4;
  picture.height = 3;
  picture.pixels.assign(12, 1);
  picture.Fill(2, 1, 5, 5, 0);
  EXPECT_EQ(picture.pixels, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0}));
}

}  // namespace
}  // namespace kelto
