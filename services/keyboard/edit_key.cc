#include "services/keyboard/edit_key.h"

#include <array>
#include <utility>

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

constexpr uint8_t kBreakRecord = 0x03;
constexpr uint8_t kGreyKey = 0xE0;
constexpr uint8_t kEnhancedOnly = 0xF0;
constexpr uint8_t kLostCharacter = 0xFD;

// Keys without a character, by scan code: function keys numbered 1 to 12, Alt keys and other
// keys carrying their scan code, editing codes; nothing for a key that is dropped.
constexpr std::array<std::optional<EditKey>, 256> kScanCodeKinds = [] {
  std::array<std::optional<EditKey>, 256> kinds{};
  const auto set = [&kinds](int first, int last, KeyKind kind) {
    for (int scan = first; scan <= last; ++scan) {
      kinds[static_cast<size_t>(scan)] = EditKey{kind, static_cast<uint8_t>(scan)};
    }
  };
  for (int scan = 0x3B; scan <= 0x44; ++scan) {
    kinds[static_cast<size_t>(scan)] =
        EditKey{KeyKind::kFunctionKey, static_cast<uint8_t>(scan - 0x3B + 1)};
  }
  kinds[0x85] = EditKey{KeyKind::kFunctionKey, 11};
  kinds[0x86] = EditKey{KeyKind::kFunctionKey, 12};
  set(0x87, 0x8C, KeyKind::kAltKey);  // Shift, Ctrl, Alt with F11 and F12
  set(0x10, 0x19, KeyKind::kAltKey);  // Alt+Q to Alt+P
  set(0x1E, 0x26, KeyKind::kAltKey);  // Alt+A to Alt+L
  set(0x2C, 0x32, KeyKind::kAltKey);  // Alt+Z to Alt+M
  // clang-format off
  constexpr std::array<std::pair<uint8_t, uint8_t>, 13> kEditing = {{
      {0x73, 0x02},  // Ctrl+Left
      {0x75, 0x05},  // Ctrl+End
      {0x74, 0x06},  // Ctrl+Right
      {0x47, 0x0B},  // Home
      {0x77, 0x0C},  // Ctrl+Home
      {0x4F, 0x0E},  // End
      {0x52, 0x12},  // Ins
      {0x76, 0x1A},  // Ctrl+PgDn
      {0x4D, 0x1C},  // Right
      {0x4B, 0x1D},  // Left
      {0x48, 0x1E},  // Up
      {0x50, 0x1F},  // Down
      {0x53, 0x7F},  // Del
  }};
  // clang-format on
  for (const auto& [scan, code] : kEditing) kinds[scan] = EditKey{KeyKind::kEditingCode, code};
  set(0x03, 0x03, KeyKind::kOtherKey);  // Ctrl+2
  set(0x0F, 0x0F, KeyKind::kOtherKey);  // Shift+Tab
  set(0x49, 0x49, KeyKind::kOtherKey);  // PgUp
  set(0x51, 0x51, KeyKind::kOtherKey);  // PgDn
  set(0x72, 0x72, KeyKind::kOtherKey);  // Ctrl+PrtSc
  set(0x78, 0x84, KeyKind::kOtherKey);  // Alt+1 to Alt+=, Ctrl+PgUp
  set(0x54, 0x71, KeyKind::kOtherKey);  // Shift, Ctrl or Alt with F1 to F10
  return kinds;
}();

}  // namespace

EditKey TranslateCharacter(uint8_t code) {
  if (code == 0) return {KeyKind::kCharacter, kRedirectedNul};
  if (code >= 0x20 || StaysText(code)) return {KeyKind::kCharacter, code};
  if (code == kEscape) return {KeyKind::kEditingCode, kEraseLine};
  return {KeyKind::kEditingCode, code};
}

bool HasCharacterCode(Key key) {
  const bool marked = key.character == kGreyKey || key.character == kEnhancedOnly;
  // A marker with scan code 0 is the character itself, typed as its number with Alt.
  return key.character != 0 && !(marked && key.scan != 0);
}

std::optional<EditKey> ClassifyKey(Key key) {
  if (key.character == 0 && key.scan == 0) return EditKey{KeyKind::kEditingCode, kBreakRecord};
  if (HasCharacterCode(key)) {
    // FDh is what the keyboard read uses inside for "no key": typed, it is lost.
    if (key.character == kLostCharacter) return std::nullopt;
    return TranslateCharacter(key.character);
  }
  return kScanCodeKinds[key.scan];
}

}  // namespace kelto
