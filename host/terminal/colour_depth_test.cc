/*
 * Checks the choice of depth, the two reductions to a smaller palette and the SGR text for each
 * depth. The tables hold cases where clues disagree or where two palette entries lie close
 * together, so they guard the order of the tests in ChooseColourDepth and the comparisons in the
 * nearest-colour searches.
 */
#include "host/terminal/colour_depth.h"

#include <gtest/gtest.h>

#include "host/terminal/cell_frame.h"

namespace kelto {
namespace {

TEST(ChooseColourDepth, ByWhatTheTerminalSaysThenByItsName) {
  struct Case {
    ColourClues clues;
    ColourDepth depth;
  };
  // Fields a case does not name keep their defaults; without keeps_direct the terminal counts as
  // not having answered.
  const Case cases[] = {
      // Asked: an answer decides, wherever it comes from.
      {{.term = "xterm", .keeps_direct = true}, ColourDepth::kDirect},
      {{.term = "xterm-256color", .colorterm = "truecolor", .keeps_direct = false},
       ColourDepth::kCube256},
      // GNU screen drops them, whatever the terminal around it shows or COLORTERM says.
      {{.term = "screen", .colorterm = "truecolor", .gnu_screen = true}, ColourDepth::kCube256},
      {{.term = "screen.xterm-256color", .gnu_screen = true}, ColourDepth::kCube256},
      // tmux keeps them, also as TERM=screen.
      {{.term = "screen", .tmux = true}, ColourDepth::kDirect},
      {{.term = "xterm-kitty", .colorterm = "truecolor"}, ColourDepth::kDirect},
      {{.term = "xterm-256color", .colorterm = "24bit"}, ColourDepth::kDirect},
      {{.term = "xterm-direct"}, ColourDepth::kDirect},
      {{.term = "xterm-256color"}, ColourDepth::kCube256},
      {{.term = "rxvt-unicode-256color"}, ColourDepth::kCube256},
      {{.term = "linux"}, ColourDepth::kAnsi16},
      {{.term = "vt220"}, ColourDepth::kAnsi16},
      {{.term = "xterm-color"}, ColourDepth::kAnsi16},
      {{.term = "xterm"}, ColourDepth::kCube256},
      {{.term = ""}, ColourDepth::kCube256},
  };
  for (const Case& c : cases) {
    // Names the failing case by its TERM and COLORTERM.
    SCOPED_TRACE(std::string(c.clues.term) + " " + std::string(c.clues.colorterm));
    EXPECT_EQ(ChooseColourDepth(c.clues), c.depth);
  }
}

TEST(NearestOf256, TheCubeAndTheGreys) {
  EXPECT_EQ(NearestOf256(0x000000), 16);
  // The cube's white is exact, while the grey ramp ends at 238.
  EXPECT_EQ(NearestOf256(0xFFFFFF), 231);
  // 16 + 36 × 0 + 6 × 0 + 3 = 19.
  EXPECT_EQ(NearestOf256(0x0000AA), 19);   // the PC's blue: 0, 0, 175
  // 16 + 36 × 3 + 6 × 1 + 0 = 130.
  EXPECT_EQ(NearestOf256(0xAA5500), 130);  // brown: 175, 95, 0
  EXPECT_EQ(NearestOf256(0x5555FF), 63);   // light blue: 95, 95, 255
  EXPECT_EQ(NearestOf256(0xAAAAAA), 248);  // light grey: the ramp's 168 beats the cube's 175
  // 0x55 is 85: the grey 88 is 3 off in each primary, the cube's 95 is 10 off.
  EXPECT_EQ(NearestOf256(0x555555), 240);  // dark grey: 88
  // An exact grey: 8 + 10 × 12 = 128, so 232 + 12.
  EXPECT_EQ(NearestOf256(0x808080), 244);  // 128
}

TEST(NearestOf16, ThePcColoursByTheirAnsiNumbers) {
  // clang-format off
  const std::pair<uint32_t, int> cases[] = {
      {0x000000, 0}, {0x0000AA, 4}, {0x00AA00, 2}, {0x00AAAA, 6},
      {0xAA0000, 1}, {0xAA00AA, 5}, {0xAA5500, 3}, {0xAAAAAA, 7},
      {0x555555, 8}, {0x5555FF, 12}, {0x55FF55, 10}, {0x55FFFF, 14},
      {0xFF5555, 9}, {0xFF55FF, 13}, {0xFFFF55, 11}, {0xFFFFFF, 15},
      {0x0000C0, 4}, {0x101010, 0}};
  // clang-format on
  for (const auto& [colour, ansi] : cases) {
    SCOPED_TRACE(colour);
    // The last two cases are not palette colours: 0x0000C0 is 22 from blue in one primary, and
    // 0x101010 is far nearer to black than to dark grey.
    EXPECT_EQ(NearestOf16(colour), ansi);
  }
}

TEST(AppendSgrColour, EachDepthItsForm) {
  // Starts from an empty string each time, so the result is the parameters alone.
  const auto sgr = [](ColourDepth depth, bool ink, uint32_t colour) {
    std::string out;
    AppendSgrColour(depth, ink, colour, out);
    return out;
  };
  EXPECT_EQ(sgr(ColourDepth::kDirect, false, 0x0000AA), "48;2;0;0;170");
  EXPECT_EQ(sgr(ColourDepth::kCube256, false, 0x0000AA), "48;5;19");
  EXPECT_EQ(sgr(ColourDepth::kAnsi16, false, 0x0000AA), "44");
  EXPECT_EQ(sgr(ColourDepth::kAnsi16, true, 0x0000AA), "34");
  // White is ANSI 15: 30 + 60 + 15 - 8 = 97.
  EXPECT_EQ(sgr(ColourDepth::kAnsi16, true, 0xFFFFFF), "97");
  EXPECT_EQ(sgr(ColourDepth::kAnsi16, false, 0x5555FF), "104");
  for (const ColourDepth depth :
       {ColourDepth::kDirect, ColourDepth::kCube256, ColourDepth::kAnsi16}) {
    // The default colour has its own parameter, the same at each depth.
    EXPECT_EQ(sgr(depth, true, kDefaultColour), "39");
    EXPECT_EQ(sgr(depth, false, kDefaultColour), "49");
  }
}

}  // namespace
}  // namespace kelto
