// The keys of a standard PC keyboard (the enhanced 101/102-key one) by their set-1 scancodes, and
// the bytes each sends when pressed and released: what a presenter turns the host's keys into.
#pragma once

#include <cstdint>
#include <vector>

#include "services/keyboard/scan_code.h"

namespace kelto {

struct PcKey {
  uint8_t code = 0;       // the make code; 0 for no key
  bool extended = false;  // sent behind the E0h prefix
  constexpr bool operator==(const PcKey&) const = default;
  constexpr explicit operator bool() const { return code != 0; }
};

namespace pc_key {

// clang-format off
inline constexpr PcKey kEscape{0x01}, k1{0x02}, k2{0x03}, k3{0x04}, k4{0x05}, k5{0x06}, k6{0x07},
    k7{0x08}, k8{0x09}, k9{0x0A}, k0{0x0B}, kMinus{0x0C}, kEquals{0x0D}, kBackspace{0x0E},
    kTab{0x0F}, kQ{0x10}, kW{0x11}, kE{0x12}, kR{0x13}, kT{0x14}, kY{0x15}, kU{0x16}, kI{0x17},
    kO{0x18}, kP{0x19}, kLeftBracket{0x1A}, kRightBracket{0x1B}, kEnter{0x1C}, kLeftCtrl{0x1D},
    kA{0x1E}, kS{0x1F}, kD{0x20}, kF{0x21}, kG{0x22}, kH{0x23}, kJ{0x24}, kK{0x25}, kL{0x26},
    kSemicolon{0x27}, kApostrophe{0x28}, kGrave{0x29}, kLeftShift{0x2A}, kBackslash{0x2B},
    kZ{0x2C}, kX{0x2D}, kC{0x2E}, kV{0x2F}, kB{0x30}, kN{0x31}, kM{0x32}, kComma{0x33},
    kPeriod{0x34}, kSlash{0x35}, kRightShift{0x36}, kKeypadStar{0x37}, kLeftAlt{0x38},
    kSpace{0x39}, kCapsLock{0x3A}, kF1{0x3B}, kF2{0x3C}, kF3{0x3D}, kF4{0x3E}, kF5{0x3F},
    kF6{0x40}, kF7{0x41}, kF8{0x42}, kF9{0x43}, kF10{0x44}, kNumLock{0x45}, kScrollLock{0x46},
    kKeypad7{0x47}, kKeypad8{0x48}, kKeypad9{0x49}, kKeypadMinus{0x4A}, kKeypad4{0x4B},
    kKeypad5{0x4C}, kKeypad6{0x4D}, kKeypadPlus{0x4E}, kKeypad1{0x4F}, kKeypad2{0x50},
    kKeypad3{0x51}, kKeypad0{0x52}, kKeypadPoint{0x53}, kExtra102{0x56}, kF11{0x57}, kF12{0x58};
// The enhanced keyboard's own keys, behind E0h.
inline constexpr PcKey kKeypadEnter{0x1C, true}, kRightCtrl{0x1D, true},
    kKeypadSlash{0x35, true}, kRightAlt{0x38, true}, kHome{0x47, true}, kUp{0x48, true},
    kPageUp{0x49, true}, kLeft{0x4B, true}, kRight{0x4D, true}, kEnd{0x4F, true},
    kDown{0x50, true}, kPageDown{0x51, true}, kInsert{0x52, true}, kDelete{0x53, true},
    kLeftWindows{0x5B, true}, kRightWindows{0x5C, true}, kMenu{0x5D, true};
// clang-format on

}  // namespace pc_key

// The bytes of a press (or of a repeat, which sends the press again) and of a release.
inline std::vector<uint8_t> MakeBytes(PcKey key) {
  if (key.extended) return {scan::kExtendedPrefix, key.code};
  return {key.code};
}
inline std::vector<uint8_t> BreakBytes(PcKey key) {
  const uint8_t released = static_cast<uint8_t>(key.code | scan::kRelease);
  if (key.extended) return {scan::kExtendedPrefix, released};
  return {released};
}

// PrtSc sends a fake left Shift press around its own code (E0h 2Ah E0h 37h) unless a Shift or
// Ctrl is down, when it sends E0h 37h alone; with Alt it is SysRq (54h).
inline std::vector<uint8_t> PrintScreenMakeBytes(bool shift_or_ctrl_down, bool alt_down) {
  if (alt_down) return {0x54};
  if (shift_or_ctrl_down) return {scan::kExtendedPrefix, 0x37};
  return {scan::kExtendedPrefix, 0x2A, scan::kExtendedPrefix, 0x37};
}
inline std::vector<uint8_t> PrintScreenBreakBytes(bool shift_or_ctrl_down, bool alt_down) {
  if (alt_down) return {0xD4};
  if (shift_or_ctrl_down) return {scan::kExtendedPrefix, 0xB7};
  return {scan::kExtendedPrefix, 0xB7, scan::kExtendedPrefix, 0xAA};
}

// Pause sends its whole press and release at once and nothing when let go: E1h 1Dh 45h E1h 9Dh
// C5h; with Ctrl down it is Break, E0h 46h E0h C6h.
inline std::vector<uint8_t> PauseBytes(bool ctrl_down) {
  if (ctrl_down) return {scan::kExtendedPrefix, 0x46, scan::kExtendedPrefix, 0xC6};
  return {scan::kPausePrefix, 0x1D, 0x45, scan::kPausePrefix, 0x9D, 0xC5};
}

}  // namespace kelto
