#include "host/window/scaled_copy.h"

#include <cstddef>

#include "services/display/display_state.h"

namespace kelto {
namespace {

// The first window offset whose screen pixel is at or after `screen` (of `screen_size`), in an
// area `shown` long: a window offset u shows screen pixel u * screen_size / shown.
int FirstShowing(int screen, int screen_size, int shown) {
  return (screen * shown + screen_size - 1) / screen_size;
}

}  // namespace

PixelRect WindowPixelsOf(const ShownArea& area, const PixelRect& part) {
  const int left = FirstShowing(part.x, kCanvasWidth, area.width);
  const int right = FirstShowing(part.x + part.width, kCanvasWidth, area.width);
  const int top = FirstShowing(part.y, kCanvasHeight, area.height);
  const int bottom = FirstShowing(part.y + part.height, kCanvasHeight, area.height);
  return {area.x + left, area.y + top, right - left, bottom - top};
}

PixelRect CopyScaled(const uint32_t* screen, int screen_pitch, const PixelRect& part,
                     const ShownArea& area, uint32_t* window, int window_pitch) {
  const PixelRect shown = WindowPixelsOf(area, part);
  for (int v = shown.y; v < shown.y + shown.height; ++v) {
    const int y = (v - area.y) * kCanvasHeight / area.height;
    const uint32_t* from = screen + static_cast<ptrdiff_t>(y) * screen_pitch;
    uint32_t* to = window + static_cast<ptrdiff_t>(v) * window_pitch;
    for (int u = shown.x; u < shown.x + shown.width; ++u) {
      to[u] = from[(u - area.x) * kCanvasWidth / area.width];
    }
  }
  return shown;
}

}  // namespace kelto
