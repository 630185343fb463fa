// The screen as the window shows it, into 640 × 350 ARGB8888 pixels: what the screenshots show
// (screen_image.h), and the text cursor when it is lit.
#pragma once

#include <cstdint>

#include "host/kit/scaled_copy.h"
#include "host/window/cursor_look.h"
#include "services/display/display_state.h"

namespace kelto {

// The rows of the cursor's cell that are drawn, if a cursor is shown at all: only the text mode
// has one, and only while it is visible.
CursorRows ShownCursorRows(const DisplayState& screen);

// `pitch` is the length of a row of `pixels` in pixels.
void DrawScreen(const DisplayState& screen, bool cursor_lit, uint32_t* pixels, int pitch);

// Only the text cell under the cursor, with the cursor when it is lit, as DrawScreen draws it
// there: for a blink, when nothing else has changed. Returns the cell's pixels.
PixelRect DrawCursorCell(const DisplayState& screen, bool cursor_lit, uint32_t* pixels, int pitch);

}  // namespace kelto
