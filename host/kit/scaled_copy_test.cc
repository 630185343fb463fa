#include "host/kit/scaled_copy.h"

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
const PixelRect kAreas[] = {{0, 0, 640, 480}, {0, 0, 1280, 960}, {3, 7, 1000, 750},
                            {0, 0, 320, 240}, {5, 0, 641, 481},  {0, 0, 214, 88}};

const Sampling kSamplings[] = {Sampling::kFallsIn, Sampling::kUnderCentre};

// The screen pixel that target offset u of an area `shown` long shows.
int Shows(int u, int screen_size, int shown, Sampling sampling) {
  return sampling == Sampling::kFallsIn ? u * screen_size / shown
                                        : (2 * u + 1) * screen_size / (2 * shown);
}

// Each target pixel of the area shows the screen pixel it falls in, or the one under its centre.
TEST(CopyScaled, EachTargetPixelShowsTheScreenPixelOfItsSampling) {
  const std::vector<uint32_t> screen = NumberedScreen();
  for (const Sampling sampling : kSamplings) {
    for (const PixelRect& area : kAreas) {
      const int pitch = area.x + area.width + 2;
      std::vector<uint32_t> window(static_cast<size_t>(pitch * (area.y + area.height + 2)), kBlank);
      const PixelRect shown = CopyScaled(screen.data(), kCanvasWidth, {0, 0, 640, 350}, area,
                                         window.data(), pitch, sampling);
      ASSERT_EQ(shown, (PixelRect{area.x, area.y, area.width, area.height}));
      for (int v = 0; v < area.y + area.height + 2; ++v) {
        for (int u = 0; u < pitch; ++u) {
          const bool inside =
              u >= area.x && u < area.x + area.width && v >= area.y && v < area.y + area.height;
          const uint32_t want =
              inside
                  ? screen[static_cast<size_t>(Shows(v - area.y, 350, area.height, sampling) * 640 +
                                               Shows(u - area.x, 640, area.width, sampling))]
                  : kBlank;
          ASSERT_EQ(window[static_cast<size_t>(v * pitch + u)], want) << u << "," << v;
        }
      }
    }
  }
}

// A cell copied alone writes exactly the window pixels that the whole copy gives it: drawn over
// a blank window, it matches the whole copy there and leaves everything else blank.
TEST(CopyScaled, APartLandsWhereTheWholeCopyPutsIt) {
  const std::vector<uint32_t> screen = NumberedScreen();
  for (const Sampling sampling : kSamplings) {
    for (const PixelRect& area : kAreas) {
      const int pitch = area.x + area.width;
      const size_t size = static_cast<size_t>(pitch * (area.y + area.height));
      std::vector<uint32_t> whole(size, kBlank);
      CopyScaled(screen.data(), kCanvasWidth, {0, 0, 640, 350}, area, whole.data(), pitch,
                 sampling);
      for (const PixelRect cell : {PixelRect{0, 0, 8, 14}, PixelRect{632, 336, 8, 14},
                                   PixelRect{8 * 37, 14 * 11, 8, 14}, PixelRect{16, 14, 16, 14}}) {
        std::vector<uint32_t> part(size, kBlank);
        const PixelRect shown =
            CopyScaled(screen.data(), kCanvasWidth, cell, area, part.data(), pitch, sampling);
        ASSERT_EQ(shown, TargetPixelsOf(area, cell, sampling));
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
}

}  // namespace
}  // namespace kelto
