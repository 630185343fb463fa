// The 640 × 350 screen copied into a window's pixels at the size of its shown area, each window
// pixel the screen pixel it falls in. A part of the screen copied alone lands on exactly the
// window pixels that a copy of the whole screen gives it, so that a blinking cursor can be
// shown by copying its cell alone.
#pragma once

#include <cstdint>

#include "host/window/shown_area.h"

namespace kelto {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  constexpr bool operator==(const PixelRect&) const = default;
};

// The window pixels that the screen pixels `part` fall on.
PixelRect WindowPixelsOf(const ShownArea& area, const PixelRect& part);

// Copies `part` of the screen (`screen`, 640 × 350, `screen_pitch` pixels a row) into
// `window` (`window_pitch` pixels a row) where `area` shows it; returns the window pixels
// written.
PixelRect CopyScaled(const uint32_t* screen, int screen_pitch, const PixelRect& part,
                     const ShownArea& area, uint32_t* window, int window_pitch);

}  // namespace kelto
