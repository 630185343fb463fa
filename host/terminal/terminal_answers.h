// What a terminal answers when asked what it can: device attributes (CSI c: 4 among them is
// sixel graphics), the kitty graphics query, the kitty keyboard protocol's flags (CSI ? u), the
// size of its text area and of a cell in pixels (CSI 14 t, CSI 16 t), its cursor style
// (DECRQSS), the largest sixel picture it shows (XTSMGRAPHICS), its name and version (XTVERSION)
// and its kind (secondary device attributes), and whether it keeps a 24-bit colour (DECRQSS of
// the SGR that set one). The answers arrive on the
// same stream as the keys typed meanwhile, which must not be lost.
#pragma once

#include <optional>
#include <string>

namespace kelto {

// The queries of the terminal's abilities, device attributes last: every terminal answers that
// one, so its answer ends the wait for the others. The picture protocols' own queries go in a
// second round (picture_protocol.h), once the terminal has said who it is. The 24-bit colour is
// set only for its question, and taken back.
inline constexpr char kTerminalQueries[] =
    "\x1B[>q"
    "\x1B[>c"
    "\x1B[48;2;1;2;3m\x1BP$qm\x1B\\\x1B[0m"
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
  std::string version;              // as XTVERSION tells it: "tmux 3.3a", "XTerm(379)"
  int kind = -1;                    // the first number of the secondary device attributes
  std::optional<bool> keeps_direct_colour;
  bool answered = false;  // any answer at all
};

// Takes the complete answers out of `bytes` into `answers`; what is left is typed keys, and
// perhaps the start of an answer still coming.
void TakeAnswers(std::string& bytes, TerminalAnswers& answers);

}  // namespace kelto
