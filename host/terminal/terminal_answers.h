// What a terminal answers when asked what it can: device attributes (CSI c: 4 among them is
// sixel graphics), the kitty graphics query, the kitty keyboard protocol's flags (CSI ? u) and
// the size of a cell in pixels (CSI 16 t). The answers arrive on the same stream as the keys
// typed meanwhile, which must not be lost.
#pragma once

#include <string>

namespace kelto {

// The queries, device attributes last: every terminal answers that one, so its answer ends
// the wait for the others.
inline constexpr char kTerminalQueries[] =
    "\x1B_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\"
    "\x1B[?u"
    "\x1B[16t"
    "\x1B[c";

struct TerminalAnswers {
  bool device_attributes = false;  // the last answer came
  bool sixel = false;
  bool kitty_graphics = false;
  bool kitty_keyboard = false;
  int cell_width = 0;  // pixels, 0 when not told
  int cell_height = 0;
};

// Takes the complete answers out of `bytes` into `answers`; what is left is typed keys, and
// perhaps the start of an answer still coming.
void TakeAnswers(std::string& bytes, TerminalAnswers& answers);

}  // namespace kelto
