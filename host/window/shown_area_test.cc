#include "host/window/shown_area.h"

#include <gtest/gtest.h>

#include <vector>

#include "services/display/display_state.h"

namespace kelto {
namespace {

// No screen pixel holds it.
constexpr uint32_t kBlank = 0xFFFFFFFFu;

// Whether every bit cell of a page (3 × 4 screen pixels, the page's columns from x = 10 and its
// rows from y = 1, as the renderer draws them) keeps a window pixel of its own in a window of
// `width` × `height`.
bool EveryBitCellShows(int width, int height) {
  std::vector<uint32_t> screen(kCanvasWidth * kCanvasHeight, kBlank);
  const int columns = 11 * 8;
  const int rows = 52;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
          screen[static_cast<size_t>((1 + 4 * row + y) * kCanvasWidth + 10 + 3 * column + x)] =
              static_cast<uint32_t>(row * columns + column);
        }
      }
    }
  }
  std::vector<uint32_t> window(static_cast<size_t>(width) * static_cast<size_t>(height), kBlank);
  CopyScaled(screen.data(), kCanvasWidth, {0, 0, kCanvasWidth, kCanvasHeight},
             ShownAreaIn(width, height), window.data(), width);
  std::vector<bool> shown(static_cast<size_t>(rows * columns), false);
  for (const uint32_t pixel : window) {
    if (pixel != kBlank) shown[pixel] = true;
  }
  for (const bool each : shown) {
    if (!each) return false;
  }
  return true;
}

// The smallest window the window allows is the smallest of the screen's shape in which every
// bit cell shows, and in every larger one they all do.
TEST(ShownAreaTest, TheMinimumWindowIsTheSmallestInWhichEveryBitCellShows) {
  EXPECT_TRUE(EveryBitCellShows(kMinimumWidth, kMinimumHeight));
  EXPECT_FALSE(EveryBitCellShows(kMinimumWidth - 1, kMinimumHeight));
  EXPECT_FALSE(EveryBitCellShows(kMinimumWidth, kMinimumHeight - 1));
  for (int width = kMinimumWidth; width <= 2 * kStepWidth; ++width) {
    const int height = (width * kStepHeight + kStepWidth - 1) / kStepWidth;
    ASSERT_TRUE(EveryBitCellShows(width, height)) << width << " x " << height;
  }
  // Smaller windows lose cells.
  EXPECT_FALSE(EveryBitCellShows(200, 150));
  EXPECT_FALSE(EveryBitCellShows(100, 80));
}

}  // namespace
}  // namespace kelto
