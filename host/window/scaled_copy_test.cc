#include "host/window/scaled_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "services/display/display_state.h"

namespace kelto {
namespace {

// No screen pixel holds it.
constexpr uint32_t kBlank = 0xFFFFFFFFu;

std::vector<uint32_t> NumberedScreen() {
  std::vector<uint32_t> screen(kCanvasWidth * kCanvasHeight);
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint32_t>(i);
  return screen;
}

// Whole steps and sizes between them, a window smaller than a step, an area off the corner.
const ShownArea kAreas[] = {
    {0, 0, 640, 480}, {0, 0, 1280, 960}, {3, 7, 1000, 750}, {0, 0, 320, 240}, {5, 0, 641, 481}};

// Each window pixel of the area shows the screen pixel it falls in, and its centre the one
// that a screen pixel's own centre falls in.
TEST(CopyScaled, EachWindowPixelShowsTheScreenPixelItFallsIn) {
  const std::vector<uint32_t> screen = NumberedScreen();
  for (const ShownArea& area : kAreas) {
    const int pitch = area.x + area.width + 2;
    std::vector<uint32_t> window(static_cast<size_t>(pitch * (area.y + area.height + 2)), kBlank);
    const PixelRect shown =
        CopyScaled(screen.data(), kCanvasWidth, {0, 0, 640, 350}, area, window.data(), pitch);
    ASSERT_EQ(shown, (PixelRect{area.x, area.y, area.width, area.height}));
    for (int v = 0; v < area.y + area.height + 2; ++v) {
      for (int u = 0; u < pitch; ++u) {
        const bool inside =
            u >= area.x && u < area.x + area.width && v >= area.y && v < area.y + area.height;
        const uint32_t want =
            inside ? screen[static_cast<size_t>((v - area.y) * 350 / area.height * 640 +
                                                (u - area.x) * 640 / area.width)]
                   : kBlank;
        ASSERT_EQ(window[static_cast<size_t>(v * pitch + u)], want) << u << "," << v;
      }
    }
  }
}

// A cell copied alone writes exactly the window pixels that the whole copy gives it: drawn over
// a blank window, it matches the whole copy there and leaves everything else blank.
TEST(CopyScaled, APartLandsWhereTheWholeCopyPutsIt) {
  const std::vector<uint32_t> screen = NumberedScreen();
  for (const ShownArea& area : kAreas) {
    const int pitch = area.x + area.width;
    const size_t size = static_cast<size_t>(pitch * (area.y + area.height));
    std::vector<uint32_t> whole(size, kBlank);
    CopyScaled(screen.data(), kCanvasWidth, {0, 0, 640, 350}, area, whole.data(), pitch);
    for (const PixelRect cell : {PixelRect{0, 0, 8, 14}, PixelRect{632, 336, 8, 14},
                                 PixelRect{8 * 37, 14 * 11, 8, 14}, PixelRect{16, 14, 16, 14}}) {
      std::vector<uint32_t> part(size, kBlank);
      const PixelRect shown =
          CopyScaled(screen.data(), kCanvasWidth, cell, area, part.data(), pitch);
      ASSERT_EQ(shown, WindowPixelsOf(area, cell));
      for (int v = 0; v < area.y + area.height; ++v) {
        for (int u = 0; u < pitch; ++u) {
          const size_t at = static_cast<size_t>(v * pitch + u);
          const bool in_shown = u >= shown.x && u < shown.x + shown.width && v >= shown.y &&
                                v < shown.y + shown.height;
          ASSERT_EQ(part[at], in_shown ? whole[at] : kBlank) << u << "," << v;
          // What it shows is the cell's, and the cell shows nowhere else.
          const uint32_t pixel = whole[at];
          const int x = static_cast<int>(pixel % 640);
          const int y = static_cast<int>(pixel / 640);
          const bool of_cell = pixel != kBlank && x >= cell.x && x < cell.x + cell.width &&
                               y >= cell.y && y < cell.y + cell.height;
          ASSERT_EQ(of_cell, in_shown) << u << "," << v;
        }
      }
    }
  }
}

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
TEST(CopyScaled, TheMinimumWindowIsTheSmallestInWhichEveryBitCellShows) {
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
