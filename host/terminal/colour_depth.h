// How many colours a terminal shows, and each colour in the form it takes: 24-bit where the
// terminal shows it, else the nearest of the 256-colour palette's cube and grey ramp, else the
// nearest of the sixteen ANSI colours, which are the PC's own sixteen under other numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelto {

enum class ColourDepth : uint8_t {
  kDirect,   // 38;2;R;G;B
  kCube256,  // 38;5;N, N from 16 on: the 6 × 6 × 6 cube and the 24 greys, the same everywhere
  kAnsi16,   // 30-37 and 90-97
};

// What tells of a terminal's colours.
struct ColourClues {
  std::string_view term{};       // TERM
  std::string_view colorterm{};  // COLORTERM
  // Its answer (DECRQSS) to what an SGR of a 24-bit colour left set: whether it kept the
  // colour; none when it did not answer.
  std::optional<bool> keeps_direct{};
  bool tmux = false;        // keeps every 24-bit colour, whatever it passes on
  bool gnu_screen = false;  // drops 24-bit colours, shows those of the 256
};

ColourDepth ChooseColourDepth(const ColourClues& clues);

// The nearest entry of the 256-colour palette from 16 on, by the distance of the colours.
int NearestOf256(uint32_t colour);
// The nearest of the sixteen ANSI colours (0 black, 1 red, ..., 4 blue, ..., 15 white), each
// taken as the PC colour of its name.
int NearestOf16(uint32_t colour);

// The parameters of SGR for a colour as 0xRRGGBB, or kDefaultColour, in the form of `depth`:
// "38;2;0;0;170", "48;5;19", "34", "49".
void AppendSgrColour(ColourDepth depth, bool ink, uint32_t colour, std::string& out);

}  // namespace kelto
