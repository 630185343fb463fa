// Scancode sequences through the keyboard hook and the BIOS translation, and what the keyboard
// read makes of them: ReadKey's character codes, the five kinds, the keys that are dropped.
#include <gtest/gtest.h>

#include <string>

#include "services/keyboard/edit_key.h"
#include "services/keyboard/keyboard_services.h"
#include "services/keyboard/scripted_key_source.h"

namespace kelto {
namespace {

using scan::Bytes;
using scan::Concat;
using scan::Holding;
using scan::Tap;
using scan::TapExtended;

// Carries no data: a test only learns that the program was ended, not which of the two ways was
// taken.
struct Ended {};

// Both functions are declared never to return, so throwing is how a test gets control back from
// them.
class ThrowingEnds final : public ProgramEnds {
 public:
  [[noreturn]] void BreakEnd() override { throw Ended{}; }
  [[noreturn]] void EndProgram() override { throw Ended{}; }
};

// The digits are struck one after another while Alt stays down, and the number they form in
// decimal becomes the character: 6 then 5 gives 65, which is 'A'. Such a key has scan code 0, and
// that sets a typed E0h or F0h apart from the enhanced keyboard's markers.
Bytes AltNumber(std::initializer_list<ScanCode> keypad_digits) {
  Bytes inner;
  for (const ScanCode digit : keypad_digits) inner = Concat({inner, Tap(digit)});
  return Holding(ScanCode::kAlt, inner);
}

class KeyTablesTest : public ::testing::Test {
 protected:
  KeyTablesTest() { keyboard_.StatementCheck(); }  // installs the hook, as the first check does

  // The one key that `bytes` leave for the keyboard read.
  Key KeyOf(const Bytes& bytes) {
    // Leaves the buffer empty for the next call, so one test can use it many times. If no key
    // came, the result is {0, 0}, which ClassifyKey would sort as the break record; the
    // expectation on has_value is what reports that case.
    keys_.Strike(bytes);
    const std::optional<Key> key = keyboard_.TakeKey();
    EXPECT_TRUE(key.has_value());
    EXPECT_FALSE(keyboard_.KeyCheck()) << "more than one key";
    return key.value_or(Key{});
  }

  // Members are built in the order they are declared, so the state, the streams and the ends must
  // stand before the services and the key source that are given them.
  KeyboardState state_;
  MemoryStandardStreams streams_{"", false, false};
  ThrowingEnds ends_;
  KeyboardServices keyboard_{state_, streams_, ends_, [](int) { return false; }};
  ScriptedKeySource keys_{state_};
};

// A row with code 0 expects a string holding one zero byte, not an empty string. Grey Up and
// Alt+224 both carry the character code E0h: grey Up has scan code 48h and reads as 0, while the
// typed character has scan code 0 and reads as E0h.
TEST_F(KeyTablesTest, ReadKeyGivesCharacterCodesUntranslatedAndZeroForTheOthers) {
  const struct {
    const char* name;
    Bytes bytes;
    uint8_t code;
  } cases[] = {
      {"a", Tap(ScanCode::kA), 'a'},
      {"Shift+a", Holding(ScanCode::kLeftShift, Tap(ScanCode::kA)), 'A'},
      {"right Shift+z", Holding(ScanCode::kRightShift, Tap(ScanCode::kZ)), 'Z'},
      {"Ctrl+a", Holding(ScanCode::kCtrl, Tap(ScanCode::kA)), 0x01},
      {"Ctrl+Shift+a", Holding(ScanCode::kCtrl, Holding(ScanCode::kLeftShift, Tap(ScanCode::kA))),
       0x01},
      {"Shift+1", Holding(ScanCode::kLeftShift, Tap(ScanCode::k1)), '!'},
      {"Shift+;", Holding(ScanCode::kLeftShift, Tap(ScanCode::kSemicolon)), ':'},
      {"Space", Tap(ScanCode::kSpace), ' '},
      {"Enter", Tap(ScanCode::kEnter), 13},
      {"Esc", Tap(ScanCode::kEscape), 27},
      {"Backspace", Tap(ScanCode::kBackspace), 8},
      {"Tab", Tap(ScanCode::kTab), 9},
      {"Ctrl+C", Holding(ScanCode::kCtrl, Tap(ScanCode::kC)), 3},
      {"Ctrl+Enter", Holding(ScanCode::kCtrl, Tap(ScanCode::kEnter)), 10},
      {"Ctrl+Backspace", Holding(ScanCode::kCtrl, Tap(ScanCode::kBackspace)), 0x7F},
      {"Ctrl+[", Holding(ScanCode::kCtrl, Tap(ScanCode::kLeftBracket)), 0x1B},
      {"keypad Enter", TapExtended(ScanCode::kEnter), 13},
      {"keypad /", TapExtended(ScanCode::kSlash), '/'},
      {"keypad 8, Num Lock off", Tap(ScanCode::kKeypad8), 0},
      {"Alt+6 5 on the keypad", AltNumber({ScanCode::kKeypad6, ScanCode::kKeypad5}), 'A'},
      {"Alt+224 on the keypad",
       AltNumber({ScanCode::kKeypad2, ScanCode::kKeypad2, ScanCode::kKeypad4}), 0xE0},
      {"F1", Tap(ScanCode::kF1), 0},
      {"F12", Tap(ScanCode::kF12), 0},
      {"Alt+A", Holding(ScanCode::kAlt, Tap(ScanCode::kA)), 0},
      {"right Alt+A", Concat({{0xE0, 0x38}, Tap(ScanCode::kA), {0xE0, 0xB8}}), 0},
      {"grey Up", TapExtended(ScanCode::kKeypad8), 0},
      {"Shift+Tab", Holding(ScanCode::kLeftShift, Tap(ScanCode::kTab)), 0},
      {"Ctrl+PrtSc", scan::CtrlPrtSc(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys_.Strike(c.bytes);
    EXPECT_EQ(keyboard_.ReadKey(1, Int16(0x7FFF)), std::string(1, static_cast<char>(c.code)));
    // Nothing may be left after one read. For F1 this means that the zero is the whole answer and
    // its scan code does not follow as a second character.
    EXPECT_FALSE(keyboard_.KeyCheck());
  }
}

// The lock state carries over from one strike to the next, so the order of the steps matters: Caps
// Lock is on for the first three expectations and off again before Num Lock is struck.
TEST_F(KeyTablesTest, LockKeysChangeLettersAndKeypadUntilStruckAgain) {
  keys_.Strike(Tap(ScanCode::kCapsLock));
  EXPECT_EQ(KeyOf(Tap(ScanCode::kA)).character, 'A');
  EXPECT_EQ(KeyOf(Holding(ScanCode::kLeftShift, Tap(ScanCode::kA))).character, 'a');
  EXPECT_EQ(KeyOf(Tap(ScanCode::k1)).character, '1') << "Caps Lock leaves digits alone";
  // A key held down repeats its make code; a repeated lock key toggles nothing.
  keys_.Strike({scan::Make(ScanCode::kCapsLock), scan::Make(ScanCode::kCapsLock),
                scan::Break(ScanCode::kCapsLock)});
  // Only the first of the two make codes toggles, which turns Caps Lock off. If both did, they
  // would cancel out, Caps Lock would still be on and this would give 'A'.
  EXPECT_EQ(KeyOf(Tap(ScanCode::kA)).character, 'a');

  keys_.Strike(Tap(ScanCode::kNumLock));
  // Whole keys are compared because the scan code is 48h in all three cases and only the character
  // code differs: '8' with Num Lock, 0 when Shift reverses it, E0h for the grey key.
  EXPECT_EQ(KeyOf(Tap(ScanCode::kKeypad8)), (Key{'8', 0x48}));
  EXPECT_EQ(KeyOf(Holding(ScanCode::kLeftShift, Tap(ScanCode::kKeypad8))), (Key{0, 0x48}));
  EXPECT_EQ(KeyOf(TapExtended(ScanCode::kKeypad8)), (Key{0xE0, 0x48})) << "grey keys stay keys";
}

// Function keys are expected by number, Alt and other keys by scan code, editing keys by editing
// code. F10, for instance, has scan code 44h, and 44h - 3Bh + 1 gives 10. Some rows strike the
// grey key and others its keypad twin; the character code is then E0h or 0, and either way
// ClassifyKey must go to its scan code table.
TEST_F(KeyTablesTest, KeysWithoutCharacterSortByScanCode) {
  const auto function = [](uint8_t n) { return EditKey{KeyKind::kFunctionKey, n}; };
  const auto alt = [](uint8_t scan) { return EditKey{KeyKind::kAltKey, scan}; };
  const auto editing = [](uint8_t code) { return EditKey{KeyKind::kEditingCode, code}; };
  const auto other = [](uint8_t scan) { return EditKey{KeyKind::kOtherKey, scan}; };
  const auto ctrl = [](const Bytes& bytes) { return Holding(ScanCode::kCtrl, bytes); };
  const auto shift = [](const Bytes& bytes) { return Holding(ScanCode::kLeftShift, bytes); };
  const auto alt_held = [](const Bytes& bytes) { return Holding(ScanCode::kAlt, bytes); };
  const struct {
    const char* name;
    Bytes bytes;
    EditKey kind;
  } cases[] = {
      {"F1", Tap(ScanCode::kF1), function(1)},
      {"F10", Tap(ScanCode::kF10), function(10)},
      {"F11", Tap(ScanCode::kF11), function(11)},
      {"F12", Tap(ScanCode::kF12), function(12)},
      {"Shift+F11", shift(Tap(ScanCode::kF11)), alt(0x87)},
      {"Alt+F12", alt_held(Tap(ScanCode::kF12)), alt(0x8C)},
      {"Alt+Q", alt_held(Tap(ScanCode::kQ)), alt(0x10)},
      {"Alt+L", alt_held(Tap(ScanCode::kL)), alt(0x26)},
      {"Alt+M", alt_held(Tap(ScanCode::kM)), alt(0x32)},
      {"Ctrl+Alt+A: Alt wins", ctrl(alt_held(Tap(ScanCode::kA))), alt(0x1E)},
      {"Ctrl+Left", ctrl(TapExtended(ScanCode::kKeypad4)), editing(0x02)},
      {"Ctrl+End", ctrl(Tap(ScanCode::kKeypad1)), editing(0x05)},
      {"Ctrl+Right", ctrl(TapExtended(ScanCode::kKeypad6)), editing(0x06)},
      {"Home", TapExtended(ScanCode::kKeypad7), editing(0x0B)},
      {"Ctrl+Home", ctrl(TapExtended(ScanCode::kKeypad7)), editing(0x0C)},
      {"End", Tap(ScanCode::kKeypad1), editing(0x0E)},
      {"Ins", TapExtended(ScanCode::kKeypad0), editing(0x12)},
      {"Ctrl+PgDn", ctrl(TapExtended(ScanCode::kKeypad3)), editing(0x1A)},
      {"Right", TapExtended(ScanCode::kKeypad6), editing(0x1C)},
      {"Left", Tap(ScanCode::kKeypad4), editing(0x1D)},
      {"Up", TapExtended(ScanCode::kKeypad8), editing(0x1E)},
      {"Down", Tap(ScanCode::kKeypad2), editing(0x1F)},
      {"Del", TapExtended(ScanCode::kKeypadPoint), editing(0x7F)},
      {"Ctrl+2", ctrl(Tap(ScanCode::k2)), other(0x03)},
      {"Shift+Tab", shift(Tap(ScanCode::kTab)), other(0x0F)},
      {"PgUp", TapExtended(ScanCode::kKeypad9), other(0x49)},
      {"PgDn", Tap(ScanCode::kKeypad3), other(0x51)},
      {"Ctrl+PrtSc", scan::CtrlPrtSc(), other(0x72)},
      {"Alt+1", alt_held(Tap(ScanCode::k1)), other(0x78)},
      {"Alt+=", alt_held(Tap(ScanCode::kEquals)), other(0x83)},
      {"Ctrl+PgUp", ctrl(Tap(ScanCode::kKeypad9)), other(0x84)},
      {"Shift+F1", shift(Tap(ScanCode::kF1)), other(0x54)},
      {"Ctrl+F1", ctrl(Tap(ScanCode::kF1)), other(0x5E)},
      {"Alt+F10", alt_held(Tap(ScanCode::kF10)), other(0x71)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClassifyKey(KeyOf(c.bytes)), c.kind);
  }
}

// Each sequence is struck twice: first alone, to show that a dropped key does not count as a
// waiting one, then with Q behind it, to show that a read passes over it instead of returning a
// zero byte.
TEST_F(KeyTablesTest, KeysTheReadDoesNotKnowAreDroppedAndTheNextOneComes) {
  const auto alt_held = [](const Bytes& bytes) { return Holding(ScanCode::kAlt, bytes); };
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"Alt+Enter", alt_held(Tap(ScanCode::kEnter))},
      {"Alt+Esc", alt_held(Tap(ScanCode::kEscape))},
      {"Alt+[", alt_held(Tap(ScanCode::kLeftBracket))},
      {"Ctrl+Up", Holding(ScanCode::kCtrl, TapExtended(ScanCode::kKeypad8))},
      {"Alt+Up", alt_held(TapExtended(ScanCode::kKeypad8))},
      {"Ctrl+Tab", Holding(ScanCode::kCtrl, Tap(ScanCode::kTab))},
      {"keypad 5, Num Lock off", Tap(ScanCode::kKeypad5)},
      {"character FDh typed as Alt+253",
       AltNumber({ScanCode::kKeypad2, ScanCode::kKeypad5, ScanCode::kKeypad3})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys_.Strike(c.bytes);
    // This check must come before the look at the buffer, since it is the check itself that takes
    // the unknown key out.
    EXPECT_FALSE(keyboard_.KeyCheck());
    EXPECT_TRUE(state_.buffer.Empty()) << "taken from the BIOS and lost";
    keys_.Strike(Concat({c.bytes, Tap(ScanCode::kQ)}));
    EXPECT_EQ(keyboard_.ReadKey(1, Int16(0)), "q");
  }
  // Keys that the BIOS stores nothing for at all.
  keys_.Strike(Concat({Tap(ScanCode::kLeftShift),
                       Holding(ScanCode::kCtrl, Tap(ScanCode::k1)),
                       TapExtended(ScanCode::kLeftWindows),
                       {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}}));
  // The buffer is looked at directly because KeyCheck would also say no for a key that was stored
  // and then dropped.
  EXPECT_TRUE(state_.buffer.Empty());
}

// The choice of functions holds for the whole test. Grey Up keeps scan code 48h but comes with
// character code 0 in place of the marker E0h.
TEST_F(KeyTablesTest, PlainFunctionsSkipEnhancedKeysAndReportGreyKeysWithCodeZero) {
  keyboard_.SetKeyboardFunctions(KeyboardFunctions::kPlain);
  EXPECT_EQ(KeyOf(TapExtended(ScanCode::kKeypad8)), (Key{0, 0x48}));
  EXPECT_EQ(KeyOf(TapExtended(ScanCode::kEnter)), (Key{13, 0x1C}));
  EXPECT_EQ(KeyOf(TapExtended(ScanCode::kSlash)), (Key{'/', 0x35}));
  // F11 and Alt+Enter exist only for the enhanced functions.
  keys_.Strike(Concat(
      {Tap(ScanCode::kF11), Holding(ScanCode::kAlt, Tap(ScanCode::kEnter)), Tap(ScanCode::kA)}));
  // F11 is the telling key here: with the enhanced functions it would be read first and give a
  // zero byte. Alt+Enter is dropped by the keyboard read in either case.
  EXPECT_EQ(keyboard_.ReadKey(1, Int16(0)), "a");
  // A character F0h typed with Alt on the keypad is a character for them too.
  EXPECT_EQ(KeyOf(AltNumber({ScanCode::kKeypad2, ScanCode::kKeypad4, ScanCode::kKeypad0})),
            (Key{0xF0, 0}));
}

// The 65 begun on the keypad must be forgotten when A is struck. Otherwise releasing Alt would
// store the character 'A' as a second key, and KeyOf accepts only one.
TEST_F(KeyTablesTest, AnotherKeyStruckWithAltEndsTheKeypadNumber) {
  EXPECT_EQ(KeyOf(Holding(ScanCode::kAlt, Concat({Tap(ScanCode::kKeypad6), Tap(ScanCode::kKeypad5),
                                                  Tap(ScanCode::kA)}))),
            (Key{0, 0x1E}));
  // Ctrl+Alt+Del restarts nothing here: it stores no key.
  keys_.Strike(Holding(ScanCode::kCtrl, Holding(ScanCode::kAlt, Tap(ScanCode::kKeypadPoint))));
  EXPECT_FALSE(keyboard_.KeyCheck());
}

TEST_F(KeyTablesTest, ReadKeyArguments) {
  EXPECT_THROW(keyboard_.ReadKey(-1, Int16(0)), RunError);
  try {
    keyboard_.ReadKey(Int16(-5), Int16(0));
  } catch (const RunError& error) {
    EXPECT_EQ(error, RunError(ErrorNumber::kIllegalFunctionCall));
  }
  // A count of 0 is valid and gives an empty string, unlike the negative counts above.
  EXPECT_EQ(keyboard_.ReadKey(0, Int16(0)), "") << "no key read";
  keys_.Strike(Concat({Tap(ScanCode::kA), Tap(ScanCode::kZ), Tap(ScanCode::kF1)}));
  // The length is given because the expected string ends in a zero byte, which a plain literal
  // would lose. F1 counts as one of the three keys and adds just that byte.
  EXPECT_EQ(keyboard_.ReadKey(3, Int16(-1)), std::string("az\0", 3)) << "file FFFFh: the keyboard";
  try {
    // Unlike 0, 7FFFh and FFFFh, the number 2 does not stand for the keyboard. The failure after
    // the call catches a read that returns normally.
    keyboard_.ReadKey(1, Int16(2));
    ADD_FAILURE();
  } catch (const RunError& error) {
    EXPECT_EQ(error, RunError(ErrorNumber::kBadFileNameOrNumber));
  }
}

// The bytes are ones that the key path treats specially: the line input turns code 0 into FEh, and
// E0h can be a marker. Here they must come through as they are.
TEST_F(KeyTablesTest, RedirectedInputGivesBytesUnchangedAndItsEndEndsTheProgram) {
  MemoryStandardStreams input(std::string("\n\0\xE0", 3), true, true);
  KeyboardServices keyboard(state_, input, ends_, [](int) { return false; });
  keyboard.SetInputRedirected(true);
  EXPECT_EQ(keyboard.ReadKey(3, Int16(0x7FFF)), std::string("\n\0\xE0", 3));
  // The read before this one used up all three bytes, so asking for one more meets the end of the
  // input, which reaches the test as Ended.
  EXPECT_THROW(keyboard.ReadKey(1, Int16(0x7FFF)), Ended);
}

// The seventeenth key is a different letter so that its fate shows. Were the oldest key
// overwritten instead, the sixteen characters would end in 'z'.
TEST_F(KeyTablesTest, BufferHoldsSixteenKeysAndLosesFurtherOnes) {
  for (int i = 0; i < 17; ++i) keys_.Strike(Tap(i < 16 ? ScanCode::kA : ScanCode::kZ));
  EXPECT_EQ(keyboard_.ReadKey(16, Int16(0)), std::string(16, 'a'));
  EXPECT_FALSE(keyboard_.KeyCheck());
}

// Uses its own state, on which StatementCheck has never run, so the bytes go straight to the BIOS
// translation and not through the hook.
TEST_F(KeyTablesTest, CtrlBreakWithoutTheHookLeavesTheBreakRecordAlone) {
  KeyboardState state;
  ScriptedKeySource keys(state);
  keys.Strike(Concat({Tap(ScanCode::kA), scan::CtrlBreak()}));
  // The 'a' struck first is gone: the break empties the buffer before it stores its record.
  EXPECT_EQ(state.buffer.Pop(), (Key{0, 0}));
  EXPECT_TRUE(state.buffer.Empty());
  // The record sorts to the same editing code as a typed Ctrl+C, since TranslateCharacter also
  // leaves code 3 as it is.
  EXPECT_EQ(ClassifyKey(Key{0, 0}), (EditKey{KeyKind::kEditingCode, 0x03}));
  // The hook would have set this flag when it swallowed the break key.
  EXPECT_EQ(state.pending.load(), 0);
}

}  // namespace
}  // namespace kelto
