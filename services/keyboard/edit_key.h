// A key as the line input sees it, sorted into the five kinds of the keyboard read, and the
// translation of character codes 1 to 31 that the line input adds.
#pragma once

#include <cstdint>
#include <optional>

#include "services/keyboard/key_buffer.h"

namespace kelto {

enum class KeyKind { kCharacter, kEditingCode, kFunctionKey, kAltKey, kOtherKey };

struct EditKey {
  KeyKind kind;
  uint8_t code;  // the character, the editing code or the function key's number
  constexpr bool operator==(const EditKey&) const = default;
};

// A character code as the line input takes it: the control codes that stay text, the editing
// codes, Esc as 15h, and code 0 (possible only from redirected input) as the character FEh.
EditKey TranslateCharacter(uint8_t code);

// Whether a BIOS key carries its character code, rather than being known by its scan code
// alone (character code 0, or the enhanced keyboard's markers E0h and F0h).
bool HasCharacterCode(Key key);

// A BIOS key (character code and scan code) sorted by kind; nothing for a key the keyboard
// read does not know, which is dropped.
std::optional<EditKey> ClassifyKey(Key key);

}  // namespace kelto
