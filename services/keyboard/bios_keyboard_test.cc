// The BIOS translation alone, as before the hook is installed: scancode sequences in, the
// (character code, scan code) words the BIOS stores and the read functions give out.
#include "services/keyboard/bios_keyboard.h"

#include <gtest/gtest.h>

#include "services/keyboard/keyboard_state.h"
#include "services/keyboard/scripted_key_source.h"

namespace kelto {
namespace {

using scan::AltNumber;
using scan::Bytes;
using scan::Concat;
using scan::Holding;
using scan::Tap;
using scan::TapExtended;

class BiosKeyboardTest : public ::testing::Test {
 protected:
  // The one key that `bytes` leave in the buffer, taken by the read functions `functions`.
  Key KeyOf(const Bytes& bytes, KeyboardFunctions functions = KeyboardFunctions::kEnhanced) {
    keys_.Strike(bytes);
    const std::optional<Key> key = TakeBiosKey(state_.buffer, functions);
    EXPECT_TRUE(key.has_value());
    EXPECT_TRUE(state_.buffer.Empty()) << "more than one key";
    return key.value_or(Key{});
  }

  KeyboardState state_;
  ScriptedKeySource keys_{state_};
};

TEST_F(BiosKeyboardTest, LockKeysChangeLettersAndKeypadUntilStruckAgain) {
  keys_.Strike(Tap(ScanCode::kCapsLock));
  EXPECT_EQ(KeyOf(Tap(ScanCode::kA)).character, 'A');
  EXPECT_EQ(KeyOf(Holding(ScanCode::kLeftShift, Tap(ScanCode::kA))).character, 'a');
  EXPECT_EQ(KeyOf(Tap(ScanCode::k1)).character, '1') << "Caps Lock leaves digits alone";
  // A key held down repeats its make code; a repeated lock key toggles nothing.
  keys_.Strike({scan::Make(ScanCode::kCapsLock), scan::Make(ScanCode::kCapsLock),
                scan::Break(ScanCode::kCapsLock)});
  EXPECT_EQ(KeyOf(Tap(ScanCode::kA)).character, 'a');

  keys_.Strike(Tap(ScanCode::kNumLock));
  EXPECT_EQ(KeyOf(Tap(ScanCode::kKeypad8)), (Key{'8', 0x48}));
  EXPECT_EQ(KeyOf(Holding(ScanCode::kLeftShift, Tap(ScanCode::kKeypad8))), (Key{0, 0x48}));
  EXPECT_EQ(KeyOf(TapExtended(ScanCode::kKeypad8)), (Key{0xE0, 0x48})) << "grey keys stay keys";
}

TEST_F(BiosKeyboardTest, PlainFunctionsSkipEnhancedKeysAndReportGreyKeysWithCodeZero) {
  constexpr KeyboardFunctions kPlain = KeyboardFunctions::kPlain;
  EXPECT_EQ(KeyOf(TapExtended(ScanCode::kKeypad8), kPlain), (Key{0, 0x48}));
  EXPECT_EQ(KeyOf(TapExtended(ScanCode::kEnter), kPlain), (Key{13, 0x1C}));
  EXPECT_EQ(KeyOf(TapExtended(ScanCode::kSlash), kPlain), (Key{'/', 0x35}));
  // F11 and Alt+Enter exist only for the enhanced functions.
  EXPECT_EQ(KeyOf(Concat({Tap(ScanCode::kF11), Holding(ScanCode::kAlt, Tap(ScanCode::kEnter)),
                          Tap(ScanCode::kA)}),
                  kPlain),
            (Key{'a', 0x1E}));
  // A character F0h typed with Alt on the keypad is a character for them too.
  EXPECT_EQ(KeyOf(AltNumber({ScanCode::kKeypad2, ScanCode::kKeypad4, ScanCode::kKeypad0}), kPlain),
            (Key{0xF0, 0}));
}

TEST_F(BiosKeyboardTest, AnotherKeyStruckWithAltEndsTheKeypadNumber) {
  EXPECT_EQ(KeyOf(Holding(ScanCode::kAlt, Concat({Tap(ScanCode::kKeypad6), Tap(ScanCode::kKeypad5),
                                                  Tap(ScanCode::kA)}))),
            (Key{0, 0x1E}));
  // Ctrl+Alt+Del restarts nothing here: it stores no key.
  keys_.Strike(Holding(ScanCode::kCtrl, Holding(ScanCode::kAlt, Tap(ScanCode::kKeypadPoint))));
  EXPECT_TRUE(state_.buffer.Empty());
}

TEST_F(BiosKeyboardTest, BufferHoldsSixteenKeysAndLosesFurtherOnes) {
  for (int i = 0; i < 17; ++i) keys_.Strike(Tap(i < 16 ? ScanCode::kA : ScanCode::kZ));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(TakeBiosKey(state_.buffer, KeyboardFunctions::kEnhanced), (Key{'a', 0x1E}));
  }
  EXPECT_EQ(TakeBiosKey(state_.buffer, KeyboardFunctions::kEnhanced), std::nullopt);
}

TEST_F(BiosKeyboardTest, CtrlBreakWithoutTheHookEmptiesTheBufferAndStoresWordZero) {
  keys_.Strike(Concat({Tap(ScanCode::kA), scan::CtrlBreak()}));
  EXPECT_EQ(state_.buffer.Pop(), (Key{0, 0}));
  EXPECT_TRUE(state_.buffer.Empty());
  EXPECT_EQ(state_.pending.load(), 0);
}

}  // namespace
}  // namespace kelto
