// What a terminal answers when asked what it can: device attributes (CSI c: 4 among them is
// sixel graphics), the kitty graphics query, the kitty keyboard protocol's flags (CSI ? u), the
// size of its text area and of a cell in pixels (CSI 14 t, CSI 16 t), its cursor style
// (DECRQSS) and the largest sixel picture it shows (XTSMGRAPHICS). The answers arrive on the
// same stream as the keys typed meanwhile, which must not be lost.
#pragma once

#include <optional>
#include <string>

namespace kelto {

// The queries of the terminal's abilities, device attributes last: every terminal answers that
// one, so its answer ends the wait for the others. The picture protocols' own queries go before
// them (picture_protocol.h).
inline constexpr char kTerminalQueries[] =
    "\x1B[?u"
    "\x1B[14t"
    "\x1B[16t"
    "\x1BP$q q\x1B\\"
    "\x1B[c";
// What ends a second round of queries.
inline constexpr char kDeviceAttributesQuery[] = "\x1B[c";

struct TerminalAnswers {
  int device_attributes = 0;  // answers to CSI c so far: each ends a round of queries
  bool sixel = false;
  bool kitty_graphics = false;
  bool kitty_keyboard = false;
  int cell_width = 0;  // pixels, 0 when not told
  int cell_height = 0;
  int area_width = 0;  // the text area in pixels, 0 when not told
  int area_height = 0;
  int sixel_max_width = 0;  // 0 when not told
  int sixel_max_height = 0;
  std::optional<int> cursor_style;  // as DECSCUSR numbers it
};

// Takes the complete answers out of `bytes` into `answers`; what is left is typed keys, and
// perhaps the start of an answer still coming.
void TakeAnswers(std::string& bytes, TerminalAnswers& answers);

}  // namespace kelto
