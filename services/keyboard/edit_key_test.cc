// The five kinds of the keyboard read, for keys as the BIOS stores them from real keystrokes.
#include "services/keyboard/edit_key.h"

#include <gtest/gtest.h>

#include "services/keyboard/bios_keyboard.h"
#include "services/keyboard/keyboard_state.h"
#include "services/keyboard/scripted_key_source.h"

namespace kelto {
namespace {

using scan::Bytes;
using scan::Holding;
using scan::Tap;
using scan::TapExtended;

// Strikes the scancode bytes of a keystroke into a fresh KeyboardState, takes the stored key back
// with TakeBiosKey and compares what ClassifyKey makes of it with the expected kind and code. The
// rows cover function keys, Alt keys, editing codes and other keys; plain characters have no row.
// Since the bytes go through the BIOS layer first, a wrong scan code there fails a row just as a
// wrong entry in the scan code table does.
TEST(EditKeyTest, KeysWithoutCharacterSortByScanCode) {
  // The code's meaning depends on the kind: a function key's number, an editing code, or the scan
  // code itself for Alt and other keys.
  const auto function = [](uint8_t n) { return EditKey{KeyKind::kFunctionKey, n}; };
  const auto alt = [](uint8_t scan) { return EditKey{KeyKind::kAltKey, scan}; };
  const auto editing = [](uint8_t code) { return EditKey{KeyKind::kEditingCode, code}; };
  const auto other = [](uint8_t scan) { return EditKey{KeyKind::kOtherKey, scan}; };
  const auto ctrl = [](const Bytes& bytes) { return Holding(ScanCode::kCtrl, bytes); };
  const auto shift = [](const Bytes& bytes) { return Holding(ScanCode::kLeftShift, bytes); };
  const auto alt_held = [](const Bytes& bytes) { return Holding(ScanCode::kAlt, bytes); };
  // F10 is stored with scan code 44h, and 44h - 3Bh + 1 gives function(10); Shift+F11 has its own
  // scan code 87h and so becomes an Alt key.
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
      {"Ctrl+Break: word 0000h", scan::CtrlBreak(), editing(0x03)},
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
    // A new state for every row keeps held modifiers and leftover keys out of the next one.
    KeyboardState state;
    ScriptedKeySource keys(state);
    keys.Strike(c.bytes);
    const std::optional<Key> key = TakeBiosKey(state.buffer, KeyboardFunctions::kEnhanced);
    // Ctrl+Break is stored as a key with both bytes 0, which is still a key and not an empty
    // result. Without a key the dereference below would be undefined, so the test stops here.
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(state.buffer.Empty()) << "more than one key";
    EXPECT_EQ(ClassifyKey(*key), c.kind);
  }
}

}  // namespace
}  // namespace kelto
