#include "host/kit/scaled_copy.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "services/display/display_state.h"

namespace kelto {
namespace {

// Target offset u of an area `shown` long shows screen pixel (2u + c) × screen_size / (2 shown),
// c 0 for the pixel it falls in and 1 for the one under its centre.
int64_t CentreOffset(Sampling sampling) {
  return sampling == Sampling::kUnderCentre ? 1 : 0;
}

int SourceOf(int u, int screen_size, int shown, Sampling sampling) {
  return static_cast<int>((2 * int64_t{u} + CentreOffset(sampling)) * screen_size /
                          (2 * int64_t{shown}));
}

// The first target offset whose screen pixel is at or after `screen`.
int FirstShowing(int screen, int screen_size, int shown, Sampling sampling) {
  const int64_t numerator = 2 * int64_t{screen} * shown - CentreOffset(sampling) * screen_size;
  const int64_t denominator = 2 * int64_t{screen_size};
  return numerator <= 0 ? 0 : static_cast<int>((numerator + denominator - 1) / denominator);
}

}  // namespace

PixelRect TargetPixelsOf(const PixelRect& area, const PixelRect& part, Sampling sampling) {
  const int left = FirstShowing(part.x, kCanvasWidth, area.width, sampling);
  const int right = FirstShowing(part.x + part.width, kCanvasWidth, area.width, sampling);
  const int top = FirstShowing(part.y, kCanvasHeight, area.height, sampling);
  const int bottom = FirstShowing(part.y + part.height, kCanvasHeight, area.height, sampling);
  return {area.x + left, area.y + top, right - left, bottom - top};
}

template <typename Pixel>
PixelRect CopyScaled(const Pixel* screen, int screen_pitch, const PixelRect& part,
                     const PixelRect& area, Pixel* target, int target_pitch, Sampling sampling) {
  const PixelRect shown = TargetPixelsOf(area, part, sampling);
  std::vector<int> source_x(static_cast<size_t>(shown.width));
  for (int u = 0; u < shown.width; ++u) {
    source_x[static_cast<size_t>(u)] =
        SourceOf(shown.x + u - area.x, kCanvasWidth, area.width, sampling);
  }
  int last_y = -1;
  for (int v = shown.y; v < shown.y + shown.height; ++v) {
    const int y = SourceOf(v - area.y, kCanvasHeight, area.height, sampling);
    Pixel* to = target + static_cast<ptrdiff_t>(v) * target_pitch + shown.x;
    if (y == last_y) {
      // A screen row shown on several target rows: the row above holds it already.
      std::memcpy(to, to - target_pitch, sizeof(Pixel) * static_cast<size_t>(shown.width));
      continue;
    }
    last_y = y;
    const Pixel* from = screen + static_cast<ptrdiff_t>(y) * screen_pitch;
    for (int u = 0; u < shown.width; ++u) to[u] = from[source_x[static_cast<size_t>(u)]];
  }
  return shown;
}

template PixelRect CopyScaled(const uint8_t*, int, const PixelRect&, const PixelRect&, uint8_t*,
                              int, Sampling);
template PixelRect CopyScaled(const uint32_t*, int, const PixelRect&, const PixelRect&, uint32_t*,
                              int, Sampling);

}  // namespace kelto
