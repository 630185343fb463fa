// The PC keyboard's scan code set 1 as the keyboard controller hands it to the keyboard
// interrupt: one byte for a key's press ("make"), the same with bit 7 set for its release
// ("break"). The keys added by the enhanced (101/102-key) keyboard arrive behind an E0h prefix;
// the Pause key sends E1h 1Dh 45h E1h 9Dh C5h. Values are those of the IBM AT and its enhanced
// keyboard.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kelto {

enum class ScanCode : uint8_t {
  kEscape = 0x01,
  k1 = 0x02,
  k2 = 0x03,
  k3 = 0x04,
  k0 = 0x0B,
  kMinus = 0x0C,
  kEquals = 0x0D,
  kBackspace = 0x0E,
  kTab = 0x0F,
  kQ = 0x10,
  kP = 0x19,
  kLeftBracket = 0x1A,
  kEnter = 0x1C,
  kCtrl = 0x1D,  // the left one; the right one is E0h 1Dh
  kA = 0x1E,
  kL = 0x26,
  kSemicolon = 0x27,
  kLeftShift = 0x2A,
  kBackslash = 0x2B,
  kZ = 0x2C,
  kC = 0x2E,
  kM = 0x32,
  kSlash = 0x35,  // E0h 35h is the keypad's slash
  kRightShift = 0x36,
  kKeypadStar = 0x37,  // E0h 37h is PrtSc
  kAlt = 0x38,         // the left one; the right one is E0h 38h
  kSpace = 0x39,
  kCapsLock = 0x3A,
  kF1 = 0x3B,
  kF10 = 0x44,
  kNumLock = 0x45,
  kScrollLock = 0x46,  // E0h 46h is Break (Ctrl with Pause)
  kKeypad7 = 0x47,     // Home
  kKeypad8 = 0x48,     // Up
  kKeypad9 = 0x49,     // PgUp
  kKeypadMinus = 0x4A,
  kKeypad4 = 0x4B,  // Left
  kKeypad5 = 0x4C,
  kKeypad6 = 0x4D,  // Right
  kKeypadPlus = 0x4E,
  kKeypad1 = 0x4F,      // End
  kKeypad2 = 0x50,      // Down
  kKeypad3 = 0x51,      // PgDn
  kKeypad0 = 0x52,      // Ins
  kKeypadPoint = 0x53,  // Del
  kSysRq = 0x54,        // Alt with PrtSc
  kExtra102 = 0x56,     // the additional key of the 102-key keyboard
  kF11 = 0x57,
  kF12 = 0x58,
  kLeftWindows = 0x5B,  // behind E0h
};

namespace scan {

inline constexpr uint8_t kExtendedPrefix = 0xE0;
inline constexpr uint8_t kPausePrefix = 0xE1;
inline constexpr uint8_t kRelease = 0x80;

constexpr uint8_t Make(ScanCode code) {
  return static_cast<uint8_t>(code);
}
constexpr uint8_t Break(ScanCode code) {
  return static_cast<uint8_t>(static_cast<uint8_t>(code) | kRelease);
}

// Byte sequences of whole keystrokes, as a keyboard sends them.
using Bytes = std::vector<uint8_t>;

// A key pressed and released.
inline Bytes Tap(ScanCode code) {
  return {Make(code), Break(code)};
}
// A key of the enhanced keyboard's own block (grey arrows, Home, Ins...), pressed and released.
inline Bytes TapExtended(ScanCode code) {
  return {kExtendedPrefix, Make(code), kExtendedPrefix, Break(code)};
}
// The keystrokes of `parts`, one after the other.
inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) {
    for (const uint8_t byte : part) bytes.push_back(byte);
  }
  return bytes;
}
// The keys in `inner` struck while a shift key (Ctrl, Alt, a Shift) is held down.
inline Bytes Holding(ScanCode shift, const Bytes& inner) {
  return Concat({Bytes{Make(shift)}, inner, Bytes{Break(shift)}});
}
// A character typed by its number: the digits struck on the keypad while Alt is held down.
inline Bytes AltNumber(std::initializer_list<ScanCode> keypad_digits) {
  Bytes inner;
  for (const ScanCode digit : keypad_digits) inner = Concat({inner, Tap(digit)});
  return Holding(ScanCode::kAlt, inner);
}

// Ctrl+Break on the enhanced keyboard: Ctrl held, then the Pause key, which with Ctrl down
// sends E0h 46h (and E0h C6h on release).
inline Bytes CtrlBreak() {
  return Holding(ScanCode::kCtrl, TapExtended(ScanCode::kScrollLock));
}
// The pause key of this system: Ctrl with Num Lock.
inline Bytes CtrlNumLock() {
  return Holding(ScanCode::kCtrl, Tap(ScanCode::kNumLock));
}
// Ctrl+PrtSc on the enhanced keyboard: Ctrl held, then E0h 37h.
inline Bytes CtrlPrtSc() {
  return Holding(ScanCode::kCtrl, TapExtended(ScanCode::kKeypadStar));
}

}  // namespace scan
}  // namespace kelto
