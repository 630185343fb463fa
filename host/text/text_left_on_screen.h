// The text that a text screen shows at the end, as lines for the terminal that started the
// program: what would have stayed on the PC's screen above the command prompt once a window
// that showed it is gone.
#pragma once

#include <string>

#include "services/display/display_state.h"

namespace kelto {

// Rows 1 to the last one that holds more than blanks, each without its trailing blanks, in
// UTF-8 and ending in "\n"; empty for a graphics screen or a blank one. Only printable
// characters: no control code of the screen reaches the terminal.
std::string TextLeftOnScreen(const DisplayState& screen);

// The same of either mode: in mode 9, the characters written into its text cells.
std::string TextRowsOnScreen(const DisplayState& screen);
// The same of a text screen kept from an earlier moment.
std::string TextRowsOf(const TextSnapshot& text);

}  // namespace kelto
