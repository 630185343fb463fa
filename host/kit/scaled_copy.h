// The 640 × 350 screen copied into a display's pixels at the size of the area that shows it, by
// nearest neighbour: each target pixel is one screen pixel, so that the sixteen colours stay
// sixteen. A part of the screen copied alone lands on exactly the target pixels that a copy of
// the whole screen gives it, so that a blinking cursor can be shown by copying its cell alone.
#pragma once

#include <cstdint>

namespace kelto {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  constexpr bool operator==(const PixelRect&) const = default;
};

// The screen pixel a target pixel shows: the one it falls in (what its top left corner covers),
// as the window shows it, or the one under its centre, which keeps a bit cell of 3 × 4 pixels
// in sight down to 214 × 88, as the terminal's pictures are drawn.
enum class Sampling { kFallsIn, kUnderCentre };

// The target pixels of `area` that the screen pixels `part` are shown on.
PixelRect TargetPixelsOf(const PixelRect& area, const PixelRect& part,
                         Sampling sampling = Sampling::kFallsIn);

// Copies `part` of the screen (`screen`, 640 × 350, `screen_pitch` pixels a row) into `target`
// (`target_pitch` pixels a row) where `area` shows it; returns the target pixels written.
template <typename Pixel>
PixelRect CopyScaled(const Pixel* screen, int screen_pitch, const PixelRect& part,
                     const PixelRect& area, Pixel* target, int target_pitch,
                     Sampling sampling = Sampling::kFallsIn);

extern template PixelRect CopyScaled(const uint8_t*, int, const PixelRect&, const PixelRect&,
                                     uint8_t*, int, Sampling);
extern template PixelRect CopyScaled(const uint32_t*, int, const PixelRect&, const PixelRect&,
                                     uint32_t*, int, Sampling);

}  // namespace kelto
