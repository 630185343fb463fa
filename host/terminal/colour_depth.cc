/*
 * Picks a colour depth from what is known of the terminal and turns 24-bit colours into SGR
 * parameters for it. AppendSgrColour is the way out: it writes the colour directly or first
 * reduces it with NearestOf256 or NearestOf16. Both reductions compare squared RGB distances. The
 * caller supplies the escape prefix, the separators and the final m.
 */
#include "host/terminal/colour_depth.h"

#include <array>

#include "host/terminal/cell_frame.h"
#include "services/display/display_state.h"
#include "services/display/screen_image.h"

namespace kelto {
namespace {

// The ANSI colour of each PC colour number: the PC counts blue, green, red as bits 0, 1, 2,
// ANSI counts red, green, blue; both put the bright ones eight higher.
// clang-format off
constexpr std::array<int, 16> kAnsiOfPc = {
    0, 4, 2, 6, 1, 5, 3, 7,
    8, 12, 10, 14, 9, 13, 11, 15};
// clang-format on

// The six levels of each primary in the cube (16 + 36 r + 6 g + b), and the 24 greys from 232
// (8 + 10 k).
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The square root is left out because distances are only compared. The largest result is 3 × 255²
// = 195075, far inside an int.
int Distance(int red, int green, int blue, uint32_t colour) {
  const int r = red - static_cast<int>((colour >> 16) & 0xFF);
  const int g = green - static_cast<int>((colour >> 8) & 0xFF);
  const int b = blue - static_cast<int>(colour & 0xFF);
  return r * r + g * g + b * b;
}

// Returns the index of the level, not its value: 170 gives 3, as 175 is 5 away and 135 is 35. A
// tie keeps the lower level, so 115 gives 1.
int NearestLevel(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    const int d = value - kCubeLevels[static_cast<size_t>(i)];
    const int b = value - kCubeLevels[static_cast<size_t>(best)];
    if (d * d < b * b) best = i;
  }
  return best;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

// The order of the tests is the order of trust: GNU screen outranks the terminal's answer, the
// answer outranks tmux and COLORTERM, and the name in TERM comes last.
ColourDepth ChooseColourDepth(const ColourClues& clues) {
  if (clues.gnu_screen && !clues.tmux) return ColourDepth::kCube256;
  if (clues.keeps_direct) return *clues.keeps_direct ? ColourDepth::kDirect : ColourDepth::kCube256;
  if (clues.tmux || clues.colorterm == "truecolor" || clues.colorterm == "24bit") {
    return ColourDepth::kDirect;
  }
  if (clues.term.ends_with("-direct")) return ColourDepth::kDirect;
  if (Contains(clues.term, "256")) return ColourDepth::kCube256;
  // Terminals known for their sixteen colours, or eight and their bright forms.
  // clang-format off
  constexpr std::string_view kSixteen[] = {
      "linux", "ansi", "vt100", "vt220", "xterm-color", "xterm-16color", "rxvt", "rxvt-unicode",
      "cons25", "screen", "putty"};
  // clang-format on
  for (const std::string_view name : kSixteen) {
    // The whole name must match: xterm-color is found here, while plain xterm falls through to 256
    // colours.
    if (clues.term == name) return ColourDepth::kAnsi16;
  }
  return ColourDepth::kCube256;
}

// Squared distance is a sum over the primaries, so the nearest cube entry is found one primary at
// a time. The greys tie all three together and are searched as a whole. For 0xAAAAAA the cube's
// 175 is 75 away and the grey 168 is 12 away, so the result is 232 + 16 = 248.
int NearestOf256(uint32_t colour) {
  const int r = NearestLevel(static_cast<int>((colour >> 16) & 0xFF));
  const int g = NearestLevel(static_cast<int>((colour >> 8) & 0xFF));
  const int b = NearestLevel(static_cast<int>(colour & 0xFF));
  const int cube = 16 + 36 * r + 6 * g + b;
  const int cube_distance =
      Distance(kCubeLevels[static_cast<size_t>(r)], kCubeLevels[static_cast<size_t>(g)],
               kCubeLevels[static_cast<size_t>(b)], colour);
  int grey = 0;
  int grey_distance = Distance(8, 8, 8, colour);
  for (int k = 1; k < 24; ++k) {
    const int level = 8 + 10 * k;
    const int distance = Distance(level, level, level, colour);
    if (distance < grey_distance) {
      grey = k;
      grey_distance = distance;
    }
  }
  // On a tie the cube entry wins.
  return grey_distance < cube_distance ? 232 + grey : cube;
}

int NearestOf16(uint32_t colour) {
  int best = 0;
  // Above any possible distance, so the first palette entry is taken.
  int best_distance = 1 << 30;
  for (size_t pc = 0; pc < kDefaultPalette.size(); ++pc) {
    const Rgb rgb = RgbOfColourValue(kDefaultPalette[pc]);
    const int distance = Distance(rgb.red, rgb.green, rgb.blue, colour);
    if (distance < best_distance) {
      best = kAnsiOfPc[pc];
      best_distance = distance;
    }
  }
  return best;
}

void AppendSgrColour(ColourDepth depth, bool ink, uint32_t colour, std::string& out) {
  // Must come before the switch: the default lies above 24 bits, and masking its primaries would
  // make it black.
  if (colour == kDefaultColour) {
    out += ink ? "39" : "49";
    return;
  }
  switch (depth) {
    case ColourDepth::kDirect:
      out += ink ? "38;2;" : "48;2;";
      out += std::to_string((colour >> 16) & 0xFF);
      out += ';';
      out += std::to_string((colour >> 8) & 0xFF);
      out += ';';
      out += std::to_string(colour & 0xFF);
      return;
    case ColourDepth::kCube256:
      out += ink ? "38;5;" : "48;5;";
      out += std::to_string(NearestOf256(colour));
      return;
    case ColourDepth::kAnsi16: {
      const int ansi = NearestOf16(colour);
      // Bright colours start at 90 for ink and 100 for paper: ANSI 12 as paper is 40 + 60 + 12 - 8
      // = 104.
      out += std::to_string((ink ? 30 : 40) + (ansi < 8 ? ansi : 60 + ansi - 8));
      return;
    }
  }
}

}  // namespace kelto
