// SetPixel's drawing rules on the display state, shared by the display services and by the
// quiet path that callers of the service interface take inline for each pixel.
#pragma once

#include <atomic>
#include <cstdint>

#include "services/display/display_state.h"
#include "services/int16.h"

namespace kelto {

// Colours above the mode's limit draw as the limit; points off the canvas are dropped (false).
// The caller has refused the text mode.
inline bool DrawPixel(DisplayState& state, Int16 x, Int16 y, Int16 colour) {
  const uint8_t low = colour.low_byte();
  const uint8_t drawn = low > state.colour_limit ? state.colour_limit : low;
  const int16_t px = x.value();
  const int16_t py = y.value();
  if (px < 0 || px >= kCanvasWidth || py < 0 || py >= kCanvasHeight) return false;
  state.canvas.Set(px, py, drawn);
  return true;
}

// The pixel drawn with nothing else left to do: true while a presenter has a change still to
// take anyway. False in the text mode (error 5) and for the first change since a presenter
// last looked, which the display services mark; drawing the pixel again there is harmless.
inline bool SetPixelQuietly(DisplayState& state, Int16 x, Int16 y, Int16 colour) {
  if (state.mode == kTextMode) return false;
  return !DrawPixel(state, x, y, colour) || state.changed.load(std::memory_order_relaxed);
}

}  // namespace kelto
