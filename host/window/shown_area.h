// Where the 640 × 350 screen stands in a window: at the 4:3 of the display it was made for
// (each pixel 1.37 times as tall as wide, 640 × 480 a step), by whole steps where the window
// allows, centred on black.
#pragma once

#include <algorithm>

namespace kelto {

inline constexpr int kStepWidth = 640;
inline constexpr int kStepHeight = 480;

// The smallest window in which every bit cell of a page (3 × 4 screen pixels) still has a window
// pixel of its own, measured with the scaler (scaled_copy_test); in every larger one of the
// screen's shape they all do.
inline constexpr int kMinimumWidth = 213;
inline constexpr int kMinimumHeight = 160;

struct ShownArea {
  int x = 0;
  int y = 0;
  int width = kStepWidth;
  int height = kStepHeight;
  constexpr bool operator==(const ShownArea&) const = default;
};

// A window smaller than one step shows the screen as large as fits, at the same aspect.
constexpr ShownArea ShownAreaIn(int window_width, int window_height) {
  const int steps = std::min(window_width / kStepWidth, window_height / kStepHeight);
  int width = kStepWidth * steps;
  int height = kStepHeight * steps;
  if (steps < 1) {
    width = std::min(window_width, window_height * kStepWidth / kStepHeight);
    height = width * kStepHeight / kStepWidth;
  }
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

// The steps of a new window on a screen whose free area is `width` × `height`, leaving room for
// the window's title bar: at least one.
constexpr int StartSteps(int width, int height) {
  constexpr int kTitleBarRoom = 64;
  return std::max(1, std::min(width / kStepWidth, (height - kTitleBarRoom) / kStepHeight));
}

}  // namespace kelto
