/*
 * Feeds byte strings, as a terminal might send them, to TakeAnswers and checks both of its
 * results: the fields set in TerminalAnswers and the bytes left in the string. Complete answers
 * are cut out of the string, while typed keys and an unfinished answer stay in it. The caller can
 * therefore append later input to the same string and call again with the same answers.
 */
#include "host/terminal/terminal_answers.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

TEST(TakeAnswers, WhatTheCommonTerminalsAnswer) {
  {
    SCOPED_TRACE("xterm -ti vt340: no pixel sizes, its cursor style and its sixel limit");
    std::string bytes =
        "\x1BP1$r2 q\x1B\\\x1B[?63;1;2;4;6;9;15;16;22;28c\x1B[?2;0;1000;1000S\x1B[?63;1;4c";
    TerminalAnswers answers;
    TakeAnswers(bytes, answers);
    EXPECT_EQ(bytes, "");
    // Each CSI ? ... c reply counts, and two are in the bytes; the 4 among their parameters is
    // what reports sixel.
    EXPECT_EQ(answers.device_attributes, 2);
    EXPECT_TRUE(answers.sixel);
    EXPECT_FALSE(answers.kitty_graphics);
    EXPECT_EQ(answers.cursor_style, 2);
    EXPECT_EQ(answers.sixel_max_width, 1000);
    EXPECT_EQ(answers.sixel_max_height, 1000);
    EXPECT_EQ(answers.cell_width, 0);
  }
  {
    SCOPED_TRACE("kitty: graphics, keyboard, pixel sizes");
    std::string bytes =
        "\x1B_Gi=31;OK\x1B\\\x1B[?0u\x1B[4;510;800t\x1B[6;17;8t\x1BP1$r1 q\x1B\\\x1B[?62;c";
    TerminalAnswers answers;
    TakeAnswers(bytes, answers);
    EXPECT_EQ(bytes, "");
    EXPECT_TRUE(answers.kitty_graphics);
    EXPECT_TRUE(answers.kitty_keyboard);
    EXPECT_FALSE(answers.sixel);
    // Height comes before width in these reports: 4;510;800 is 800 wide and 510 high.
    EXPECT_EQ(answers.area_width, 800);
    EXPECT_EQ(answers.area_height, 510);
    EXPECT_EQ(answers.cell_width, 8);
    EXPECT_EQ(answers.cell_height, 17);
    EXPECT_EQ(answers.cursor_style, 1);
  }
  {
    SCOPED_TRACE("mlterm: a failed graphics item, tmux: no cursor style");
    // The 3 after the item number 1 is a failure status, where xterm's reply above has 0.
    std::string bytes = "\x1B[?1;3;0S\x1BP0$r\x1B\\\x1B[?1;2;4c";
    TerminalAnswers answers;
    TakeAnswers(bytes, answers);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(answers.sixel_max_width, 0);
    EXPECT_FALSE(answers.cursor_style);
  }
}

TEST(TakeAnswers, WhoTheTerminalIsAndItsColours) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string version;
    // First parameter of the CSI > ... c reply, or -1 without one.
    int kind;
    // Empty when no colour reply came, which differs from false: a reply naming a palette entry,
    // such as 48;5;16.
    std::optional<bool> keeps_direct_colour;
  };
  const Case cases[] = {
      {"xterm 379",
       "\x1BP>|XTerm(379)\x1B\\\x1B[>41;379;0c\x1BP1$r0;48:2::1:2:3m\x1B\\\x1B[?64;1;2c",
       "XTerm(379)", 41, true},
      {"tmux 3.3a", "\x1BP>|tmux 3.3a\x1B\\\x1B[>84;0;0c\x1B[?1;2c", "tmux 3.3a", 84, std::nullopt},
      {"GNU screen 4.09", "\x1B[>83;40900;0c\x1B[?1;2c", "", 83, std::nullopt},
      {"a terminal that maps the colour", "\x1BP1$r0;48;5;16m\x1B\\\x1B[?62c", "", -1, false},
      {"with semicolons", "\x1BP1$r48;2;1;2;3m\x1B\\\x1B[?62c", "", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.bytes;
    TerminalAnswers answers;
    TakeAnswers(bytes, answers);
    EXPECT_EQ(bytes, "");
    EXPECT_TRUE(answers.answered);
    // The CSI > ... c reply is not counted here, only the CSI ? ... c one.
    EXPECT_EQ(answers.device_attributes, 1);
    EXPECT_EQ(answers.version, c.version);
    EXPECT_EQ(answers.kind, c.kind);
    EXPECT_EQ(answers.keeps_direct_colour, c.keeps_direct_colour);
  }
}

TEST(TakeAnswers, KeysTypedMeanwhileStayAndAHalfAnswerWaits) {
  std::string bytes = "ab\x1B[6;20;10tc\x1BP1$r";
  TerminalAnswers answers;
  TakeAnswers(bytes, answers);
  // The unfinished answer keeps its place after the keys, so the next bytes complete it.
  EXPECT_EQ(bytes, "abc\x1BP1$r");
  EXPECT_EQ(answers.cell_width, 10);
  bytes += "4 q\x1B\\d\x1B[?6";
  TakeAnswers(bytes, answers);
  EXPECT_EQ(bytes, "abcd\x1B[?6");
  EXPECT_EQ(answers.cursor_style, 4);
  EXPECT_EQ(answers.device_attributes, 0);
  std::string keys = "abc";
  TerminalAnswers none;
  TakeAnswers(keys, none);
  // Keys alone are no sign of an answering terminal.
  EXPECT_FALSE(none.answered);
}

}  // namespace
}  // namespace kelto
