#include "host/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include "host/pc_key.h"

namespace kelto {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}
Bytes Tap(PcKey key) {
  return Join({MakeBytes(key), BreakBytes(key)});
}
Bytes Holding(PcKey shift, const Bytes& inner) {
  return Join({MakeBytes(shift), inner, BreakBytes(shift)});
}
Bytes Shift(const Bytes& inner) {
  return Holding(pc_key::kLeftShift, inner);
}
Bytes Ctrl(const Bytes& inner) {
  return Holding(pc_key::kLeftCtrl, inner);
}
Bytes Alt(const Bytes& inner) {
  return Holding(pc_key::kLeftAlt, inner);
}

struct Case {
  const char* name;
  std::string input;
  Bytes scancodes;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalKeyDecoder decoder;
    Bytes scancodes = decoder.Feed(c.input);
    const Bytes flushed = decoder.Flush();
    scancodes.insert(scancodes.end(), flushed.begin(), flushed.end());
    EXPECT_EQ(scancodes, c.scancodes);
    EXPECT_FALSE(decoder.pending());
  }
}

TEST(TerminalKeyDecoder, TypedCharactersPressTheShiftsOfAUsLayout) {
  Check({
      {"letter", "a", Tap(pc_key::kA)},
      {"capital", "A", Shift(Tap(pc_key::kA))},
      {"digit", "7", Tap(pc_key::k7)},
      {"symbol on a digit", "!", Shift(Tap(pc_key::k1))},
      {"colon", ":", Shift(Tap(pc_key::kSemicolon))},
      {"dot", ".", Tap(pc_key::kPeriod)},
      {"quote", "\"", Shift(Tap(pc_key::kApostrophe))},
      {"backslash", "\\", Tap(pc_key::kBackslash)},
      {"tilde", "~", Shift(Tap(pc_key::kGrave))},
      {"space", " ", Tap(pc_key::kSpace)},
      {"two in a row", "ab", Join({Tap(pc_key::kA), Tap(pc_key::kB)})},
      // é is 82h in the PC's character set: Alt with 1, 3, 0 on the keypad.
      {"beyond ASCII", "\xC3\xA9",
       Alt(Join({Tap(pc_key::kKeypad1), Tap(pc_key::kKeypad3), Tap(pc_key::kKeypad0)}))},
      {"not in the PC's set", "\xE2\x82\xAC", {}},
      {"broken UTF-8",
       "\xC3"
       "a",
       Tap(pc_key::kA)},
  });
}

TEST(TerminalKeyDecoder, ControlBytesAreCtrlWithTheirKey) {
  Check({
      {"Ctrl+C", "\x03", Ctrl(Tap(pc_key::kC))},
      {"Ctrl+A", "\x01", Ctrl(Tap(pc_key::kA))},
      {"Ctrl+Z", "\x1A", Ctrl(Tap(pc_key::kZ))},
      {"Ctrl+J", "\n", Ctrl(Tap(pc_key::kJ))},
      {"Ctrl+Space", std::string(1, '\0'), Ctrl(Tap(pc_key::k2))},
      {"Ctrl+\\", "\x1C", Ctrl(Tap(pc_key::kBackslash))},
      {"Ctrl+]", "\x1D", Ctrl(Tap(pc_key::kRightBracket))},
      {"Enter", "\r", Tap(pc_key::kEnter)},
      {"Tab", "\t", Tap(pc_key::kTab)},
      {"Backspace as DEL", "\x7F", Tap(pc_key::kBackspace)},
      {"Backspace as BS", "\x08", Tap(pc_key::kBackspace)},
  });
}

TEST(TerminalKeyDecoder, SubstitutesStandForTheKeysATerminalCannotSend) {
  Check({
      {"Ctrl+^ is Ctrl+Break", "\x1E", scan::CtrlBreak()},
      {"Ctrl+_ is Ctrl+Num Lock", "\x1F", scan::CtrlNumLock()},
      {"Ctrl+6 in the kitty protocol", "\x1B[54;5u", scan::CtrlBreak()},
      {"Ctrl+6 let go", "\x1B[54;5:3u", {}},
      {"Ctrl+/ in the kitty protocol", "\x1B[47;5u", scan::CtrlNumLock()},
  });
}

TEST(TerminalKeyDecoder, EscapeAloneAndAsAlt) {
  Check({
      {"lone Esc", "\x1B", Tap(pc_key::kEscape)},
      {"Alt+x",
       "\x1B"
       "x",
       Alt(Tap(pc_key::kX))},
      {"Alt+X",
       "\x1B"
       "X",
       Shift(Alt(Tap(pc_key::kX)))},
      {"Alt+[ alone", "\x1B[", Alt(Tap(pc_key::kLeftBracket))},
      {"Alt+O alone", "\x1BO", Shift(Alt(Tap(pc_key::kO)))},
      {"Alt+Esc", "\x1B\x1B", Alt(Tap(pc_key::kEscape))},
      {"Alt+Up as Esc before the arrow", "\x1B\x1B[A", Alt(Tap(pc_key::kUp))},
      {"Alt+Ctrl+C", "\x1B\x03", Ctrl(Alt(Tap(pc_key::kC)))},
  });
}

TEST(TerminalKeyDecoder, CursorAndEditingKeysInEveryForm) {
  Check({
      {"Up", "\x1B[A", Tap(pc_key::kUp)},
      {"Down", "\x1B[B", Tap(pc_key::kDown)},
      {"Right", "\x1B[C", Tap(pc_key::kRight)},
      {"Left", "\x1B[D", Tap(pc_key::kLeft)},
      {"Left in SS3 form", "\x1BOD", Tap(pc_key::kLeft)},
      {"Home", "\x1B[H", Tap(pc_key::kHome)},
      {"Home in SS3 form", "\x1BOH", Tap(pc_key::kHome)},
      {"Home as tmux sends it", "\x1B[1~", Tap(pc_key::kHome)},
      {"Home of rxvt", "\x1B[7~", Tap(pc_key::kHome)},
      {"End", "\x1B[F", Tap(pc_key::kEnd)},
      {"End as tmux sends it", "\x1B[4~", Tap(pc_key::kEnd)},
      {"End of rxvt", "\x1B[8~", Tap(pc_key::kEnd)},
      {"Ins", "\x1B[2~", Tap(pc_key::kInsert)},
      {"Del", "\x1B[3~", Tap(pc_key::kDelete)},
      {"PgUp", "\x1B[5~", Tap(pc_key::kPageUp)},
      {"PgDn", "\x1B[6~", Tap(pc_key::kPageDown)},
      {"Shift+Tab", "\x1B[Z", Shift(Tap(pc_key::kTab))},
      {"keypad middle", "\x1B[E", Tap(pc_key::kKeypad5)},
  });
}

TEST(TerminalKeyDecoder, FunctionKeysInEveryForm) {
  Check({
      {"F1 SS3", "\x1BOP", Tap(pc_key::kF1)},
      {"F4 SS3", "\x1BOS", Tap(pc_key::kF4)},
      {"F1 old xterm", "\x1B[11~", Tap(pc_key::kF1)},
      {"F3 kitty", "\x1B[13~", Tap(pc_key::kF3)},
      {"F1 Linux console", "\x1B[[A", Tap(pc_key::kF1)},
      {"F5 Linux console", "\x1B[[E", Tap(pc_key::kF5)},
      {"F5", "\x1B[15~", Tap(pc_key::kF5)},
      {"F6", "\x1B[17~", Tap(pc_key::kF6)},
      {"F10", "\x1B[21~", Tap(pc_key::kF10)},
      {"F11", "\x1B[23~", Tap(pc_key::kF11)},
      {"F12", "\x1B[24~", Tap(pc_key::kF12)},
  });
}

TEST(TerminalKeyDecoder, ModifierParametersPressTheirShiftKeys) {
  Check({
      {"Ctrl+Left", "\x1B[1;5D", Ctrl(Tap(pc_key::kLeft))},
      {"Shift+Up", "\x1B[1;2A", Shift(Tap(pc_key::kUp))},
      {"Alt+Right", "\x1B[1;3C", Alt(Tap(pc_key::kRight))},
      {"Ctrl+Shift+Home", "\x1B[1;6H", Shift(Ctrl(Tap(pc_key::kHome)))},
      {"Ctrl+End tilde form", "\x1B[4;5~", Ctrl(Tap(pc_key::kEnd))},
      {"Ctrl+PgDn", "\x1B[6;5~", Ctrl(Tap(pc_key::kPageDown))},
      {"Shift+F1", "\x1B[1;2P", Shift(Tap(pc_key::kF1))},
      {"Ctrl+F12", "\x1B[24;5~", Ctrl(Tap(pc_key::kF12))},
      {"old xterm Ctrl+Up", "\x1BO5A", Ctrl(Tap(pc_key::kUp))},
      {"rxvt Ctrl+Right", "\x1BOc", Ctrl(Tap(pc_key::kRight))},
      {"rxvt Shift+Left", "\x1B[d", Shift(Tap(pc_key::kLeft))},
      {"rxvt Ctrl+Del", "\x1B[3^", Ctrl(Tap(pc_key::kDelete))},
      {"rxvt Shift+Ins", "\x1B[2$", Shift(Tap(pc_key::kInsert))},
      {"modifyOtherKeys Ctrl+Shift+A", "\x1B[27;6;65~", Shift(Ctrl(Tap(pc_key::kA)))},
  });
}

TEST(TerminalKeyDecoder, KittyKeyboardProtocolReportsPressesAndReleases) {
  Check({
      {"Ctrl+C", "\x1B[99;5u", Ctrl(Tap(pc_key::kC))},
      {"Ctrl+C pressed then released", "\x1B[99;5:1u\x1B[99;5:3u",
       Join({Ctrl(MakeBytes(pc_key::kC)), BreakBytes(pc_key::kC)})},
      {"repeat presses again", "\x1B[97;1:2u", MakeBytes(pc_key::kA)},
      {"Esc", "\x1B[27u", Tap(pc_key::kEscape)},
      {"Alt+a", "\x1B[97;3u", Alt(Tap(pc_key::kA))},
      {"Up released", "\x1B[1;1:3A", BreakBytes(pc_key::kUp)},
      {"Ctrl+Pause is Break", "\x1B[57362;5u", Ctrl(PauseBytes(true))},
      {"Pause", "\x1B[57362u", PauseBytes(false)},
      {"Pause let go sends nothing", "\x1B[57362;1:3u", {}},
      {"Ctrl+Num Lock", "\x1B[57360;5u", Ctrl(Tap(pc_key::kNumLock))},
      {"Ctrl+PrtSc", "\x1B[57361;5u",
       Ctrl(Join({PrintScreenMakeBytes(true, false), PrintScreenBreakBytes(true, false)}))},
      {"Caps Lock is the terminal's", "\x1B[57358u", {}},
      {"keypad 4 types a 4", "\x1B[57403u", Tap(pc_key::k4)},
      {"keypad Enter", "\x1B[57414u", Tap(pc_key::kKeypadEnter)},
      {"keypad Home", "\x1B[57423u", Tap(pc_key::kHome)},
      {"F1 by number", "\x1B[57364u", Tap(pc_key::kF1)},
      {"a modifier key alone", "\x1B[57441;2u", {}},
      {"alternate keys ignored", "\x1B[97:65;2u", Shift(Tap(pc_key::kA))},
  });
}

TEST(TerminalKeyDecoder, AnswersAndUnknownSequencesAreNoKeys) {
  Check({
      {"device attributes", "\x1B[?62;4;22c", {}},
      {"keyboard flags", "\x1B[?0u", {}},
      {"kitty graphics answer",
       "\x1B_Gi=31;OK\x1B\\"
       "a",
       Tap(pc_key::kA)},
      {"cursor style answer", "\x1BP1$r2 q\x1B\\b", Tap(pc_key::kB)},
      {"refused setting answer", "\x1BP0$r\x1B\\", {}},
      {"Alt with capital P", "\x1BPq", Join({Shift(Alt(Tap(pc_key::kP))), Tap(pc_key::kQ)})},
      {"sixel limit answer", "\x1B[?2;0;1000;1000S", {}},
      {"text area answer", "\x1B[4;510;800t", {}},
      {"unknown final", "\x1B[5z", {}},
      {"unknown number", "\x1B[99~", {}},
      {"cut short at the end", "\x1B[1;5", {}},
      {"broken by a control byte", "\x1B[1\x03", Ctrl(Tap(pc_key::kC))},
  });
}

TEST(TerminalKeyDecoder, SequencesSplitAcrossReadsWaitForTheirRest) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(decoder.Feed("x\x1B"), Tap(pc_key::kX));
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.Feed("[1;"), Bytes{});
  EXPECT_EQ(decoder.Feed("5D"), Ctrl(Tap(pc_key::kLeft)));
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decoder.Feed("\xC3"), Bytes{});
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.Feed("\xA9"),
            Alt(Join({Tap(pc_key::kKeypad1), Tap(pc_key::kKeypad3), Tap(pc_key::kKeypad0)})));
  EXPECT_EQ(decoder.Feed("\x1B"), Bytes{});
  EXPECT_EQ(decoder.Flush(), Tap(pc_key::kEscape));
  EXPECT_FALSE(decoder.pending());
}

}  // namespace
}  // namespace kelto
