// How the text cursor looks on a presented screen: the pixel rows its shape covers in a cell,
// and its blink, for any presenter that draws the cursor itself.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "services/display/display_state.h"

namespace kelto {

struct CursorRows {
  int first = 0;
  int last = -1;  // no rows when last < first
  constexpr bool empty() const { return last < first; }
  constexpr bool operator==(const CursorRows&) const = default;
};

// A shape within scan lines 0 to 7 is one of the colour text modes' eight-line cells; the
// display stretches it over its taller cells as the EGA and VGA do, so that a line at the
// bottom of the cell stays at the bottom and the lower half stays the lower half. Larger scan
// lines are the cell's own, cut at its last row. A start after its end shows no cursor.
constexpr CursorRows CursorRowsOf(CursorShape shape, int cell_height) {
  if (shape.start > shape.end) return {};
  if (shape.end < 8) {
    return {shape.start * cell_height / 8, (shape.end + 1) * cell_height / 8 - 1};
  }
  const int last = std::min<int>(shape.end, cell_height - 1);
  return {std::min<int>(shape.start, last + 1), last};
}

// The PC's cursor blinks by itself: on for 16 frames of the display's 60 a second, then off
// for 16, whatever the program does.
inline constexpr std::chrono::milliseconds kCursorBlinkHalfPeriod{267};

// Whether a blinking cursor is lit at `since_start` on a clock that started lit, and how long
// until that changes.
constexpr bool CursorLitAt(std::chrono::milliseconds since_start) {
  return (since_start / kCursorBlinkHalfPeriod) % 2 == 0;
}
constexpr std::chrono::milliseconds UntilCursorBlinks(std::chrono::milliseconds since_start) {
  return kCursorBlinkHalfPeriod - since_start % kCursorBlinkHalfPeriod;
}

}  // namespace kelto
