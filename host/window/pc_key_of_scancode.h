// The host's physical keys, as SDL names them, on the keys of a standard PC keyboard, and the
// set-1 bytes that a PC keyboard sends for each press, repeat and release.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/kit/pc_key.h"

namespace kelto {

struct ScancodeKey {
  SDL_Scancode scancode;
  PcKey key;
};

// Every key of the enhanced PC keyboard at its place on the host's keyboard. PrtSc and Pause
// are not here: their bytes depend on the shift keys (KeyBytes). The key left of Enter on the
// 102-key layout (SDL's "non-US hash") sends what the 101-key layout's backslash sends.
// clang-format off
inline constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, pc_key::kEscape}, {SDL_SCANCODE_1, pc_key::k1},
    {SDL_SCANCODE_2, pc_key::k2}, {SDL_SCANCODE_3, pc_key::k3}, {SDL_SCANCODE_4, pc_key::k4},
    {SDL_SCANCODE_5, pc_key::k5}, {SDL_SCANCODE_6, pc_key::k6}, {SDL_SCANCODE_7, pc_key::k7},
    {SDL_SCANCODE_8, pc_key::k8}, {SDL_SCANCODE_9, pc_key::k9}, {SDL_SCANCODE_0, pc_key::k0},
    {SDL_SCANCODE_MINUS, pc_key::kMinus}, {SDL_SCANCODE_EQUALS, pc_key::kEquals},
    {SDL_SCANCODE_BACKSPACE, pc_key::kBackspace}, {SDL_SCANCODE_TAB, pc_key::kTab},
    {SDL_SCANCODE_Q, pc_key::kQ}, {SDL_SCANCODE_W, pc_key::kW}, {SDL_SCANCODE_E, pc_key::kE},
    {SDL_SCANCODE_R, pc_key::kR}, {SDL_SCANCODE_T, pc_key::kT}, {SDL_SCANCODE_Y, pc_key::kY},
    {SDL_SCANCODE_U, pc_key::kU}, {SDL_SCANCODE_I, pc_key::kI}, {SDL_SCANCODE_O, pc_key::kO},
    {SDL_SCANCODE_P, pc_key::kP}, {SDL_SCANCODE_LEFTBRACKET, pc_key::kLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, pc_key::kRightBracket}, {SDL_SCANCODE_RETURN, pc_key::kEnter},
    {SDL_SCANCODE_LCTRL, pc_key::kLeftCtrl}, {SDL_SCANCODE_A, pc_key::kA},
    {SDL_SCANCODE_S, pc_key::kS}, {SDL_SCANCODE_D, pc_key::kD}, {SDL_SCANCODE_F, pc_key::kF},
    {SDL_SCANCODE_G, pc_key::kG}, {SDL_SCANCODE_H, pc_key::kH}, {SDL_SCANCODE_J, pc_key::kJ},
    {SDL_SCANCODE_K, pc_key::kK}, {SDL_SCANCODE_L, pc_key::kL},
    {SDL_SCANCODE_SEMICOLON, pc_key::kSemicolon}, {SDL_SCANCODE_APOSTROPHE, pc_key::kApostrophe},
    {SDL_SCANCODE_GRAVE, pc_key::kGrave}, {SDL_SCANCODE_LSHIFT, pc_key::kLeftShift},
    {SDL_SCANCODE_BACKSLASH, pc_key::kBackslash}, {SDL_SCANCODE_NONUSHASH, pc_key::kBackslash},
    {SDL_SCANCODE_Z, pc_key::kZ}, {SDL_SCANCODE_X, pc_key::kX}, {SDL_SCANCODE_C, pc_key::kC},
    {SDL_SCANCODE_V, pc_key::kV}, {SDL_SCANCODE_B, pc_key::kB}, {SDL_SCANCODE_N, pc_key::kN},
    {SDL_SCANCODE_M, pc_key::kM}, {SDL_SCANCODE_COMMA, pc_key::kComma},
    {SDL_SCANCODE_PERIOD, pc_key::kPeriod}, {SDL_SCANCODE_SLASH, pc_key::kSlash},
    {SDL_SCANCODE_RSHIFT, pc_key::kRightShift}, {SDL_SCANCODE_KP_MULTIPLY, pc_key::kKeypadStar},
    {SDL_SCANCODE_LALT, pc_key::kLeftAlt}, {SDL_SCANCODE_SPACE, pc_key::kSpace},
    {SDL_SCANCODE_CAPSLOCK, pc_key::kCapsLock}, {SDL_SCANCODE_F1, pc_key::kF1},
    {SDL_SCANCODE_F2, pc_key::kF2}, {SDL_SCANCODE_F3, pc_key::kF3}, {SDL_SCANCODE_F4, pc_key::kF4},
    {SDL_SCANCODE_F5, pc_key::kF5}, {SDL_SCANCODE_F6, pc_key::kF6}, {SDL_SCANCODE_F7, pc_key::kF7},
    {SDL_SCANCODE_F8, pc_key::kF8}, {SDL_SCANCODE_F9, pc_key::kF9},
    {SDL_SCANCODE_F10, pc_key::kF10}, {SDL_SCANCODE_NUMLOCKCLEAR, pc_key::kNumLock},
    {SDL_SCANCODE_SCROLLLOCK, pc_key::kScrollLock}, {SDL_SCANCODE_KP_7, pc_key::kKeypad7},
    {SDL_SCANCODE_KP_8, pc_key::kKeypad8}, {SDL_SCANCODE_KP_9, pc_key::kKeypad9},
    {SDL_SCANCODE_KP_MINUS, pc_key::kKeypadMinus}, {SDL_SCANCODE_KP_4, pc_key::kKeypad4},
    {SDL_SCANCODE_KP_5, pc_key::kKeypad5}, {SDL_SCANCODE_KP_6, pc_key::kKeypad6},
    {SDL_SCANCODE_KP_PLUS, pc_key::kKeypadPlus}, {SDL_SCANCODE_KP_1, pc_key::kKeypad1},
    {SDL_SCANCODE_KP_2, pc_key::kKeypad2}, {SDL_SCANCODE_KP_3, pc_key::kKeypad3},
    {SDL_SCANCODE_KP_0, pc_key::kKeypad0}, {SDL_SCANCODE_KP_PERIOD, pc_key::kKeypadPoint},
    {SDL_SCANCODE_NONUSBACKSLASH, pc_key::kExtra102}, {SDL_SCANCODE_F11, pc_key::kF11},
    {SDL_SCANCODE_F12, pc_key::kF12}, {SDL_SCANCODE_KP_ENTER, pc_key::kKeypadEnter},
    {SDL_SCANCODE_RCTRL, pc_key::kRightCtrl}, {SDL_SCANCODE_KP_DIVIDE, pc_key::kKeypadSlash},
    {SDL_SCANCODE_RALT, pc_key::kRightAlt}, {SDL_SCANCODE_HOME, pc_key::kHome},
    {SDL_SCANCODE_UP, pc_key::kUp}, {SDL_SCANCODE_PAGEUP, pc_key::kPageUp},
    {SDL_SCANCODE_LEFT, pc_key::kLeft}, {SDL_SCANCODE_RIGHT, pc_key::kRight},
    {SDL_SCANCODE_END, pc_key::kEnd}, {SDL_SCANCODE_DOWN, pc_key::kDown},
    {SDL_SCANCODE_PAGEDOWN, pc_key::kPageDown}, {SDL_SCANCODE_INSERT, pc_key::kInsert},
    {SDL_SCANCODE_DELETE, pc_key::kDelete}, {SDL_SCANCODE_LGUI, pc_key::kLeftWindows},
    {SDL_SCANCODE_RGUI, pc_key::kRightWindows}, {SDL_SCANCODE_APPLICATION, pc_key::kMenu}};
// clang-format on

// The PC key at the place of `scancode`; no key (code 0) for a key that a standard PC keyboard
// does not have, and for PrtSc and Pause.
PcKey PcKeyOfScancode(SDL_Scancode scancode);

// The bytes of one key event: `pressed` for a press or a repeat, else a release; `modifiers`
// the SDL modifier state (KMOD_*). Empty for keys a PC keyboard does not have, and for what a
// PC keyboard does not send: the release of Pause, and its repeat.
std::vector<uint8_t> KeyBytes(SDL_Scancode scancode, bool pressed, bool repeat, uint16_t modifiers);

}  // namespace kelto
