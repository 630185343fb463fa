/*
 * Feeds byte strings to the key decoder and compares the scancodes that come out with ones put
 * together from the make and break bytes of single keys. Most tests are tables of cases handed to
 * Check, which runs each input through Decode under several splits, so a row tests the decoded
 * keys and their independence of read boundaries together. Decode ends with a flush, so a row
 * states what remains once the input has gone quiet. What can be seen only before a flush, such as
 * held bytes or an open paste, is tested by calling the decoder directly.
 */
#include "host/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include "host/kit/pc_key.h"

namespace kelto {
namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the order of its parts, which matters as scancodes are compared byte for byte. An empty
// part adds nothing.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}
Bytes Tap(PcKey key) {
  return Join({MakeBytes(key), BreakBytes(key)});
}
// Nesting sets the order: the outer key goes down first and comes up last. Shift(Ctrl(x)) and
// Ctrl(Shift(x)) are therefore different bytes, and the tables expect Shift outside Ctrl and Ctrl
// outside Alt.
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

// The input is a std::string, not a char pointer, so that it can hold a zero byte: Ctrl+Space is
// std::string(1, '\0'), where a plain literal would end at once and be empty.
struct Case {
  const char* name;
  std::string input;
  Bytes scancodes;
};

// The input fed in reads cut at the given places, then the flush.
Bytes Decode(TerminalKeyDecoder& decoder, std::string_view input, std::vector<size_t> cuts = {}) {
  Bytes scancodes;
  size_t from = 0;
  // The input's end serves as the last cut, so the loop also feeds what follows the caller's cuts;
  // with none given, the whole input is one read. Cuts must ascend and lie within the input, or
  // cut - from wraps round. For ESC [ A cut at 1 the reads are ESC and then [ A.
  cuts.push_back(input.size());
  for (const size_t cut : cuts) {
    const Bytes got = decoder.Feed(input.substr(from, cut - from));
    scancodes.insert(scancodes.end(), got.begin(), got.end());
    from = cut;
  }
  // Without this a lone Esc would give no bytes, since the decoder holds it as the possible start
  // of a sequence.
  const Bytes flushed = decoder.Flush();
  scancodes.insert(scancodes.end(), flushed.begin(), flushed.end());
  return scancodes;
}

// Each case whole, cut in two at every place (of its first hundred), and a byte at a time: the
// same keys.
void Check(const std::vector<Case>& cases, const InputCharacters& characters = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalKeyDecoder decoder(characters);
    EXPECT_EQ(Decode(decoder, c.input), c.scancodes);
    // The flush must settle everything, also a string or sequence that never ended.
    EXPECT_FALSE(decoder.pending());
    std::vector<size_t> every_byte;
    // A one-byte input has no inner cut: the loop is skipped and the bytewise run below is one
    // more whole read.
    for (size_t cut = 1; cut < c.input.size(); ++cut) {
      every_byte.push_back(cut);
      // Stands after the push, so the bytewise run still gets every cut. The limit keeps inputs of
      // thousands of bytes from being decoded once for each of their bytes.
      if (cut > 100) continue;
      // A new decoder for each cut, so that nothing left from one split can hide or cause a
      // difference in the next.
      TerminalKeyDecoder cut_once(characters);
      // A failure here returns from Check at once, leaving the remaining cases unrun, rather than
      // reporting the same fault for up to a hundred cuts.
      ASSERT_EQ(Decode(cut_once, c.input, {cut}), c.scancodes) << "cut after " << cut;
    }
    TerminalKeyDecoder bytewise(characters);
    EXPECT_EQ(Decode(bytewise, c.input, every_byte), c.scancodes);
  }
}

// A byte that breaks a UTF-8 character is taken again by itself: after C3h the letter a is still
// typed, and C3h gives nothing. The literal is in two pieces because a is a hex digit and would be
// read as part of the escape.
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

// In the kitty forms 54 and 47 are the characters 6 and /, and modifier 5 is Ctrl. The press
// already sends the whole stroke, so the release (event 3) must add nothing.
TEST(TerminalKeyDecoder, SubstitutesStandForTheKeysATerminalCannotSend) {
  Check({
      {"Ctrl+^ is Ctrl+Break", "\x1E", scan::CtrlBreak()},
      {"Ctrl+_ is Ctrl+Num Lock", "\x1F", scan::CtrlNumLock()},
      {"Ctrl+6 in the kitty protocol", "\x1B[54;5u", scan::CtrlBreak()},
      {"Ctrl+6 let go", "\x1B[54;5:3u", {}},
      {"Ctrl+/ in the kitty protocol", "\x1B[47;5u", scan::CtrlNumLock()},
  });
}

// ESC [ and ESC O are both an Alt key and the start of a sequence; only the flush decides for the
// key. A second Esc likewise waits, as it may be Alt with Esc or the Alt before an arrow's
// sequence.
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

// Several numbers before the tilde name one key: 1 and 7 are Home, 4 and 8 are End. The final Z
// carries its Shift without any parameter.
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

// The numbers have gaps, so no single offset gives the key: 15 is F5 but 17 is F6, and 21 is F10
// but 23 is F11. In the Linux console's form the second [ must not count as the final byte, or the
// letter after it would be typed.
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

// The modifier parameter is 1 plus bits: 1 for Shift, 2 for Alt, 4 for Ctrl. So 6 is 1 + 5, Shift
// with Ctrl. It is the second field in most forms, but the lone number in ESC O 5 A. In 27;6;65~
// the third field is the character, 65 for A. The rxvt forms put the modifier in the final byte
// instead.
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

// The part after the colon is the event: 1 press, 2 repeat, 3 release; without it the key is
// tapped. Shift keys go down and up around the make alone, so the release of Ctrl+C is the bare
// break of C. Pause gives nothing on release. In 97:65;2 the key is 97, and the 65 must not be
// taken for it or for the modifier.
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

// The leading ? has to rule out a key whatever the final byte, since u ends kitty keys too. A
// control byte inside a sequence drops the sequence but not itself: ESC [ 1 followed by 03h still
// gives Ctrl+C.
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
      {"a string of the terminal's, cut short", "\x1BPq", {}},
      {"sixel limit answer", "\x1B[?2;0;1000;1000S", {}},
      {"text area answer", "\x1B[4;510;800t", {}},
      {"unknown final", "\x1B[5z", {}},
      {"unknown number", "\x1B[99~", {}},
      {"cut short at the end", "\x1B[1;5", {}},
      {"broken by a control byte", "\x1B[1\x03", Ctrl(Tap(pc_key::kC))},
  });
}

Bytes Repeat(const Bytes& bytes, size_t times) {
  Bytes all;
  for (size_t i = 0; i < times; ++i) all.insert(all.end(), bytes.begin(), bytes.end());
  return all;
}

// Bytes that are easy to misread: runs of Esc, broken UTF-8, the terminal's own strings and
// sequences of any length. Each gives the keys it stands for and spoils none of those after it.
TEST(TerminalKeyDecoder, HardInputGivesItsKeysAndSpoilsNoneAfter) {
  // The same strokes are expected whether the character comes as two UTF-8 bytes or as one Latin-1
  // byte.
  const Bytes e_acute =
      Alt(Join({Tap(pc_key::kKeypad1), Tap(pc_key::kKeypad3), Tap(pc_key::kKeypad0)}));
  // E0h must be followed by A0h to BFh and EDh by 80h to 9Fh, so the overlong form and the
  // surrogate break at their second byte, and the stray continuation bytes give nothing. The 5000
  // digits are far beyond an int. The 3000 semicolons go far past the four fields kept, so the 1
  // after them must not turn into a modifier of Up.
  Check({
      // A long run of Esc bytes: Alt with Esc for each two, in a time and memory that do not
      // grow with the run.
      {"a paste of Esc bytes", std::string(6, '\x1B') + "a",
       Join({Repeat(Alt(Tap(pc_key::kEscape)), 3), Tap(pc_key::kA)})},
      {"an odd run of them", std::string(5, '\x1B'),
       Join({Repeat(Alt(Tap(pc_key::kEscape)), 2), Tap(pc_key::kEscape)})},
      // A broken UTF-8 character gives up its lead byte alone.
      {"a broken lead before Enter", "\xF4\r", Tap(pc_key::kEnter)},
      {"a Latin-1 e acute read as UTF-8",
       "\xE9"
       "a",
       Tap(pc_key::kA)},
      {"a lead broken after a continuation byte",
       "\xE2\x82"
       "b",
       Tap(pc_key::kB)},
      {"an overlong form",
       "\xE0\x80\x80"
       "c",
       Tap(pc_key::kC)},
      {"a surrogate",
       "\xED\xA0\x80"
       "d",
       Tap(pc_key::kD)},
      {"a broken character, then a whole one", "\xC3\xC3\xA9", e_acute},
      // The terminal's strings wait for their end, whatever their length, and are no keys.
      {"ESC _ alone", "\x1B_", {}},
      {"a kitty graphics answer",
       "\x1B_Gi=31;OK\x1B\\"
       "e",
       Tap(pc_key::kE)},
      {"a cursor style answer",
       "\x1BP1$r2 q\x1B\\"
       "f",
       Tap(pc_key::kF)},
      {"a string cut short by a key's sequence", "\x1B_Gi=31\x1B[A", Tap(pc_key::kUp)},
      {"a long string",
       "\x1BP" + std::string(5000, 'x') +
           "\x1B\\"
           "g",
       Tap(pc_key::kG)},
      {"a long unknown sequence", "\x1B[" + std::string(5000, '1') + "~h", Tap(pc_key::kH)},
      {"a long sequence of fields", "\x1B[" + std::string(3000, ';') + "1A", Tap(pc_key::kUp)},
  });
  // In an 8-bit codeset, each byte its character.
  InputCharacters latin1;
  latin1.utf8 = false;
  for (size_t i = 0; i < latin1.upper.size(); ++i) {
    // The table is indexed by the byte less 80h. In Latin-1 a byte is its own code point: E9h is
    // entry 69h and gives U+00E9.
    latin1.upper[i] = static_cast<char32_t>(0x80 + i);
  }
  // 9Bh is also the one-byte form of ESC [. The a after it must be typed, not swallowed as a
  // sequence's final byte.
  Check({{"Latin-1 e acute",
          "\xE9"
          "a",
          Join({e_acute, Tap(pc_key::kA)})},
         {"a C1 control is no character",
          "\x9B"
          "a",
          Tap(pc_key::kA)}},
        latin1);
}

TEST(TerminalKeyDecoder, AnyInputCostsAFewLooksAByte) {
  // Each input keeps one state busy: runs of Esc, an endless number, an endless string, and lead
  // bytes that each break the character before.
  for (const std::string& input :
       {std::string(100'000, '\x1B'), "\x1B[" + std::string(100'000, '1'),
        "\x1B_" + std::string(100'000, 'G'), std::string(100'000, '\xF0'),
        std::string(50'000, '\xE2') + std::string(50'000, '\x1B')}) {
    TerminalKeyDecoder decoder;
    (void)Decode(decoder, input, {1, 2, 3, input.size() / 2});
    // The run of F0h comes closest to the bound: the first byte is looked at once and each later
    // one twice, 199,999 looks for 100,000 bytes. Going back over kept bytes would soon exceed it.
    EXPECT_LE(decoder.bytes_examined(), 2 * input.size());
    EXPECT_FALSE(decoder.pending());
  }
}

// A paste types CR as Enter and LF as Ctrl+J, so a CR LF pair gives both. An arrow's sequence in
// the text vanishes whole, without leaving its [ and A as typed letters, while an Esc before x
// leaves a plain x, not Alt+x.
TEST(TerminalKeyDecoder, ABracketedPasteIsText) {
  Check({
      {"text and line ends", "\x1B[200~ab\r\n\tc\x1B[201~",
       Join({Tap(pc_key::kA), Tap(pc_key::kB), Tap(pc_key::kEnter), Ctrl(Tap(pc_key::kJ)),
             Tap(pc_key::kTab), Tap(pc_key::kC)})},
      // No control byte acts: not Esc, Ctrl+C, the substitutes, nor a sequence.
      {"controls do nothing", "\x1B[200~\x1B\x03\x1E\x1F\x7F\x1B[A\x1BOPa\x1B[201~",
       Tap(pc_key::kA)},
      {"an Esc in the text", "\x1B[200~\x1Bx\x1B[201~", Tap(pc_key::kX)},
      {"keys again after it", "\x1B[200~a\x1B[201~\x1B[A",
       Join({Tap(pc_key::kA), Tap(pc_key::kUp)})},
      {"characters beyond ASCII", "\x1B[200~\xC3\xA9\x1B[201~",
       Alt(Join({Tap(pc_key::kKeypad1), Tap(pc_key::kKeypad3), Tap(pc_key::kKeypad0)}))},
  });
  // Nothing in a paste waits for the time-out: its end is sure to come.
  TerminalKeyDecoder decoder;
  // Feed is called directly, as Decode would flush and hide whether the key came at once.
  EXPECT_EQ(decoder.Feed("\x1B[200~a"), Tap(pc_key::kA));
  EXPECT_TRUE(decoder.pasting());
  // Part of the end marker is held back: it is neither typed as text nor taken for the end yet.
  EXPECT_EQ(decoder.Feed("\x1B[20"), Bytes{});
  EXPECT_EQ(decoder.Feed("1~b"), Tap(pc_key::kB));
  EXPECT_FALSE(decoder.pasting());
}

TEST(TerminalKeyDecoder, SequencesSplitAcrossReadsWaitForTheirRest) {
  TerminalKeyDecoder decoder;
  // The key before the Esc comes out at once; only the Esc is held.
  EXPECT_EQ(decoder.Feed("x\x1B"), Tap(pc_key::kX));
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.Feed("[1;"), Bytes{});
  EXPECT_EQ(decoder.Feed("5D"), Ctrl(Tap(pc_key::kLeft)));
  // The final byte completes the key by itself, so no flush is needed.
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decoder.Feed("\xC3"), Bytes{});
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.Feed("\xA9"),
            Alt(Join({Tap(pc_key::kKeypad1), Tap(pc_key::kKeypad3), Tap(pc_key::kKeypad0)})));
  // The decoder has no clock: an Esc stays held until the caller, judging that no more bytes will
  // come, calls Flush.
  EXPECT_EQ(decoder.Feed("\x1B"), Bytes{});
  EXPECT_EQ(decoder.Flush(), Tap(pc_key::kEscape));
  EXPECT_FALSE(decoder.pending());
}

}  // namespace
}  // namespace kelto
