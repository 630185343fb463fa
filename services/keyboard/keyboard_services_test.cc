// The keyboard read over the hook and the BIOS: ReadKey's character codes and arguments, the
// keys the read does not know and drops, and redirected standard input as the keyboard.
#include "services/keyboard/keyboard_services.h"

#include <gtest/gtest.h>

#include <string>

#include "services/keyboard/scripted_key_source.h"

namespace kelto {
namespace {

using scan::AltNumber;
using scan::Bytes;
using scan::Concat;
using scan::Holding;
using scan::Tap;
using scan::TapExtended;

// Drives a real KeyboardServices from one thread: scan codes struck through the scripted source
// pass into the shared KeyboardState, and ReadKey or KeyCheck then takes them out. Keys are struck
// before each read, because nothing else in a test could strike one while the read waits. The
// fixture gives each test fresh state with the hook already in. Program ends become exceptions, so
// a test can see that the program would have ended and carry on.
struct Ended {};

// Both overrides must not return, and throwing keeps that promise without stopping the test
// process. They throw the same type, so catching Ended does not tell a break from an ordinary end.
class ThrowingEnds final : public ProgramEnds {
 public:
  [[noreturn]] void BreakEnd() override { throw Ended{}; }
  [[noreturn]] void EndProgram() override { throw Ended{}; }
};

class KeyboardServicesTest : public ::testing::Test {
 protected:
  // The first check installs the hook, as in a run.
  KeyboardServicesTest() { keyboard_.StatementCheck(); }

  // Declared before keyboard_ and keys_, which are built on it: members are constructed in this
  // order and destroyed in reverse.
  KeyboardState state_;
  MemoryStandardStreams streams_{"", false, false};
  ThrowingEnds ends_;
  // Every file number counts as closed here, which is what makes file 2 a bad file number in
  // ReadKeyArguments.
  KeyboardServices keyboard_{state_, streams_, ends_, [](int) { return false; }};
  ScriptedKeySource keys_{state_};
};

TEST_F(KeyboardServicesTest, ReadKeyGivesCharacterCodesUntranslatedAndZeroForTheOthers) {
  const struct {
    const char* name;
    Bytes bytes;
    // Zero marks a key without a character. The type is unsigned so that a code such as E0h (224),
    // typed as Alt+2 2 4, fits.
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
    // The expected string is built with a length of one, so code 0 means one NUL character and not
    // an empty string.
    EXPECT_EQ(keyboard_.ReadKey(1, Int16(0x7FFF)), std::string(1, static_cast<char>(c.code)));
    // Shows that the strike left exactly one key: a leftover would also shift the results of the
    // rows after it.
    EXPECT_FALSE(keyboard_.KeyCheck());
  }
}

TEST_F(KeyboardServicesTest, KeysTheReadDoesNotKnowAreDroppedAndTheNextOneComes) {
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
    EXPECT_FALSE(keyboard_.KeyCheck());
    EXPECT_TRUE(state_.buffer.Empty()) << "taken from the BIOS and lost";
    // The same keys again with q behind them: the read has to pass over the unknown key by itself
    // and return q, not zero or an empty string.
    keys_.Strike(Concat({c.bytes, Tap(ScanCode::kQ)}));
    EXPECT_EQ(keyboard_.ReadKey(1, Int16(0)), "q");
  }
  // Keys that the BIOS stores nothing for at all.
  keys_.Strike(Concat({Tap(ScanCode::kLeftShift),
                       Holding(ScanCode::kCtrl, Tap(ScanCode::k1)),
                       TapExtended(ScanCode::kLeftWindows),
                       {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}}));
  // Looks at the buffer directly, since KeyCheck would also answer false for a key that was stored
  // and then dropped.
  EXPECT_TRUE(state_.buffer.Empty());
}

TEST_F(KeyboardServicesTest, ReadKeyArguments) {
  EXPECT_THROW(keyboard_.ReadKey(-1, Int16(0)), RunError);
  try {
    keyboard_.ReadKey(Int16(-5), Int16(0));
  } catch (const RunError& error) {
    EXPECT_EQ(error, RunError(ErrorNumber::kIllegalFunctionCall));
  }
  EXPECT_EQ(keyboard_.ReadKey(0, Int16(0)), "") << "no key read";
  keys_.Strike(Concat({Tap(ScanCode::kA), Tap(ScanCode::kZ), Tap(ScanCode::kF1)}));
  // The explicit length keeps the final NUL, which is what F1 gives: three keys make three
  // characters.
  EXPECT_EQ(keyboard_.ReadKey(3, Int16(-1)), std::string("az\0", 3)) << "file FFFFh: the keyboard";
  try {
    keyboard_.ReadKey(1, Int16(2));
    // Reached only if the read returns normally, so a missing error fails the test.
    ADD_FAILURE();
  } catch (const RunError& error) {
    EXPECT_EQ(error, RunError(ErrorNumber::kBadFileNameOrNumber));
  }
}

TEST_F(KeyboardServicesTest, RedirectedInputGivesBytesUnchangedAndItsEndEndsTheProgram) {
  MemoryStandardStreams input(std::string("\n\0\xE0", 3), true, true);
  // Shares state_ with the fixture's keyboard_, so the hook already counts as installed; input
  // comes first because this object keeps a reference to it.
  KeyboardServices keyboard(state_, input, ends_, [](int) { return false; });
  keyboard.SetInputRedirected(true);
  // Line feed stays 10 and does not become Enter's 13, and NUL and E0h each count as one
  // character.
  EXPECT_EQ(keyboard.ReadKey(3, Int16(0x7FFF)), std::string("\n\0\xE0", 3));
  // The read before took all three bytes, so this one meets the end of the input.
  EXPECT_THROW(keyboard.ReadKey(1, Int16(0x7FFF)), Ended);
}

}  // namespace
}  // namespace kelto
