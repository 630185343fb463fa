// The size of the PC's screen where a display shows it: at the 4:3 of the display it was made
// for (each of its 640 × 350 pixels 1.37 times as tall as wide, 640 × 480 a step). Every display
// takes the size of its picture from here, so that an area however large it is said to be gives
// a size that a picture can have.
#pragma once

#include <cstdint>

namespace kelto {

struct PixelSize {
  int width = 0;
  int height = 0;
  constexpr bool operator==(const PixelSize&) const = default;
};

// The longest side an area is taken to have, in pixels or cells: what a terminal or a window
// system says beyond it is taken as this, before anything is multiplied.
inline constexpr int kLongestSide = 1 << 16;

inline constexpr int kStepWidth = 640;
inline constexpr int kStepHeight = 480;

// Width to height of a picture.
struct Aspect {
  int width = 4;
  int height = 3;
};
inline constexpr Aspect kDisplayAspect{4, 3};

// The largest size of `aspect` within `area`, at least 1 × 1: the side that the area limits fills
// it, the other is rounded to the nearest whole number. In cells of w × h pixels the 4:3 picture
// has the aspect {4 h, 3 w}.
PixelSize LargestWithin(PixelSize area, Aspect aspect = kDisplayAspect);

// The largest 4:3 picture by whole steps of 640 × 480 where `area` holds one; in a smaller area
// as large as fits, both sides rounded down (nothing in an area without pixels).
PixelSize LargestInSteps(PixelSize area);

// The pixels of `columns` × `rows` cells of `cell` pixels, each side at most kLongestSide.
PixelSize AreaOfCells(int columns, int rows, PixelSize cell);

}  // namespace kelto
