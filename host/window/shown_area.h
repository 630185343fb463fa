// Where the 640 × 350 screen stands in a window: at the size the picture fit gives it there
// (picture_fit.h: by whole steps of 640 × 480 where the window allows), centred on black.
#pragma once

#include <algorithm>

#include "host/kit/picture_fit.h"
#include "host/kit/scaled_copy.h"

namespace kelto {

using ShownArea = PixelRect;

// The smallest window in which every bit cell of a page (3 × 4 screen pixels) still has a window
// pixel of its own, measured with the scaler (shown_area_test); in every larger one of the
// screen's shape they all do.
inline constexpr int kMinimumWidth = 213;
inline constexpr int kMinimumHeight = 160;

inline ShownArea ShownAreaIn(int window_width, int window_height) {
  const PixelSize size = LargestInSteps({window_width, window_height});
  return {(window_width - size.width) / 2, (window_height - size.height) / 2, size.width,
          size.height};
}

// The steps of a new window on a screen whose free area is `width` × `height`, leaving room for
// the window's title bar: at least one.
constexpr int StartSteps(int width, int height) {
  constexpr int kTitleBarRoom = 64;
  return std::max(1, std::min(width / kStepWidth, (height - kTitleBarRoom) / kStepHeight));
}

}  // namespace kelto
