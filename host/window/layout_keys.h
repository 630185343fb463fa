// The host's keys with the characters of the user's layout and input method. The physical key
// gives the PC key as the PC keyboard has it at that place; a key that types a character on
// the host (SDL's text input, after dead keys and compose sequences) types that character on
// the PC instead: its code page 437 code, with Alt held on the keypad, as a PC user types any
// character. A character that code page 437 lacks is the key struck with Alt, a key without a
// character. Ctrl and left Alt combinations, and every key outside the typing block, keep the
// PC's own translation whatever the layout. Plain code over SDL's headers alone.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/kit/keystrokes.h"

namespace kelto {

class LayoutKeys {
 public:
  // A key event; `modifiers` the SDL modifier state (KMOD_*), `symbol` the key's symbol.
  void KeyDown(SDL_Scancode scancode, bool repeat, uint16_t modifiers, SDL_Keycode symbol,
               Keystrokes& out);
  void KeyUp(SDL_Scancode scancode, uint16_t modifiers, Keystrokes& out);
  // Text from the input method, UTF-8; `modifiers` the state now.
  void Text(std::string_view utf8, uint16_t modifiers, Keystrokes& out);
  // The events there are have all been seen: a key still waiting for its text typed none (a
  // dead key, a step of a compose sequence).
  void Settle();

 private:
  struct Waiting {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    bool repeat = false;
    uint16_t modifiers = 0;
    SDL_Keycode symbol = SDLK_UNKNOWN;
  };
  void Type(const Waiting& key, char32_t point, Keystrokes& out);
  static void TypeCode(uint8_t code, uint16_t modifiers, Keystrokes& out);

  bool waiting_ = false;
  Waiting key_;
  // A key went to the PC with its own character: the text that the host adds to it is no
  // further key (Alt+A, the keypad, the space bar).
  bool struck_itself_ = false;
  // Keys whose press typed a character instead: their release is not the PC's either.
  std::bitset<SDL_NUM_SCANCODES> replaced_;
};

// Whether the key at `scancode` is one of the typing block's, whose character is the layout's.
bool IsLayoutKey(SDL_Scancode scancode);

}  // namespace kelto
