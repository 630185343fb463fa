#include "services/keyboard/edit_key.h"

namespace kelto {
namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kEraseLine = 0x15;
constexpr uint8_t kRedirectedNul = 0xFE;

// Ctrl+A, D, O, P, Q, S and V to Z stay characters.
constexpr bool StaysText(uint8_t code) {
  return code == 0x01 || code == 0x04 || code == 0x0F || code == 0x10 || code == 0x11 ||
         code == 0x13 || (code >= 0x16 && code <= 0x1A);
}

}  // namespace

EditKey TranslateCharacter(uint8_t code) {
  if (code == 0) return {KeyKind::kCharacter, kRedirectedNul};
  if (code >= 0x20 || StaysText(code)) return {KeyKind::kCharacter, code};
  if (code == kEscape) return {KeyKind::kEditingCode, kEraseLine};
  return {KeyKind::kEditingCode, code};
}

std::optional<EditKey> ClassifyKey(Key key) {
  if (key.character != 0 && key.character != 0xE0) return TranslateCharacter(key.character);
  if (key.character == 0 && key.scan == 0) return EditKey{KeyKind::kEditingCode, 0x03};
  // Keys without a character: sorted by their scan code.
  return EditKey{KeyKind::kOtherKey, 0};
}

}  // namespace kelto
