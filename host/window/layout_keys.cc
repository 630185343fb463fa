#include "host/window/layout_keys.h"

#include <string_view>
#include <utility>

#include "host/kit/pc_key.h"
#include "host/kit/typed_character.h"
#include "host/window/pc_key_of_scancode.h"

namespace kelto {
namespace {

void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

char32_t Lower(char32_t point) {
  return point >= 'A' && point <= 'Z' ? point + 0x20 : point;
}

// What the PC's own translation gives the key at `scancode`, unshifted and shifted: the US
// layout of the typing block; 0 for a key outside it.
std::pair<char, char> PcCharacters(SDL_Scancode scancode) {
  constexpr std::string_view kDigits = "1234567890";
  constexpr std::string_view kShiftedDigits = "!@#$%^&*()";
  // From SDL's minus key to its slash key, the non-US hash being the backslash key.
  constexpr std::string_view kSigns = "-=[]\\\\;'`,./";
  constexpr std::string_view kShiftedSigns = "_+{}||:\"~<>?";
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    const char letter = static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
    return {letter, static_cast<char>(letter - 0x20)};
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    const size_t i = static_cast<size_t>(scancode - SDL_SCANCODE_1);
    return {kDigits[i], kShiftedDigits[i]};
  }
  if (scancode >= SDL_SCANCODE_MINUS && scancode <= SDL_SCANCODE_SLASH) {
    const size_t i = static_cast<size_t>(scancode - SDL_SCANCODE_MINUS);
    return {kSigns[i], kShiftedSigns[i]};
  }
  if (scancode == SDL_SCANCODE_NONUSBACKSLASH) return {'\\', '|'};
  return {0, 0};
}

}  // namespace

bool IsLayoutKey(SDL_Scancode scancode) {
  return (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_0) ||
         (scancode >= SDL_SCANCODE_MINUS && scancode <= SDL_SCANCODE_SLASH) ||
         scancode == SDL_SCANCODE_NONUSBACKSLASH;
}

void LayoutKeys::KeyDown(SDL_Scancode scancode, bool repeat, uint16_t modifiers, SDL_Keycode symbol,
                         Keystrokes& out) {
  Settle();
  if (IsLayoutKey(scancode) && (modifiers & (KMOD_CTRL | KMOD_LALT)) == 0) {
    waiting_ = true;
    key_ = {scancode, repeat, modifiers, symbol};
    return;
  }
  const std::vector<uint8_t> bytes = KeyBytes(scancode, true, repeat, modifiers);
  if (!bytes.empty()) out.Stroke(bytes);
  struck_itself_ = true;
}

void LayoutKeys::KeyUp(SDL_Scancode scancode, uint16_t modifiers, Keystrokes& out) {
  if (waiting_ && key_.scancode == scancode) Settle();
  if (scancode >= 0 && scancode < SDL_NUM_SCANCODES && replaced_.test(scancode)) {
    replaced_.reset(scancode);
    return;
  }
  const std::vector<uint8_t> bytes = KeyBytes(scancode, false, false, modifiers);
  if (!bytes.empty()) out.Stroke(bytes);
}

void LayoutKeys::Text(std::string_view utf8, uint16_t modifiers, Keystrokes& out) {
  const std::vector<char32_t> points = CodePointsOfUtf8(utf8);
  size_t next = 0;
  if (waiting_ && !points.empty()) {
    waiting_ = false;
    Type(key_, points[next++], out);
  } else if (struck_itself_) {
    return;
  }
  // More characters than keys (a compose sequence's, an input method's): each one alone.
  for (; next < points.size(); ++next) {
    if (const auto code = CodePage437Of(points[next])) TypeCode(*code, modifiers, out);
  }
}

void LayoutKeys::Settle() {
  if (waiting_) replaced_.set(key_.scancode);
  waiting_ = false;
  struck_itself_ = false;
}

void LayoutKeys::Type(const Waiting& key, char32_t point, Keystrokes& out) {
  const bool right_alt = (key.modifiers & KMOD_RALT) != 0;
  // Right Alt on a layout without a third level on this key is the PC's Alt: Alt+E, not "e".
  const bool own_character = point < 0x80 && static_cast<char32_t>(key.symbol) < 0x80 &&
                             Lower(point) == Lower(static_cast<char32_t>(key.symbol));
  if (right_alt && own_character) {
    const std::vector<uint8_t> bytes = KeyBytes(key.scancode, true, key.repeat, key.modifiers);
    if (!bytes.empty()) out.Stroke(bytes);
    return;
  }
  // Where the PC's own key gives the same character, it is that key, with its scan code, as a
  // PC keyboard's would be. Caps Lock is the host's to apply: letters under it go by their code.
  const auto [plain, shifted] = PcCharacters(key.scancode);
  const bool shift = (key.modifiers & KMOD_SHIFT) != 0;
  const bool caps_letter = (key.modifiers & KMOD_CAPS) != 0 && plain >= 'a' && plain <= 'z';
  if (!right_alt && !caps_letter && plain != 0 &&
      point == static_cast<unsigned char>(shift ? shifted : plain)) {
    const std::vector<uint8_t> bytes = KeyBytes(key.scancode, true, key.repeat, key.modifiers);
    if (!bytes.empty()) out.Stroke(bytes);
    return;
  }
  replaced_.set(key.scancode);
  if (const auto code = CodePage437Of(point)) return TypeCode(*code, key.modifiers, out);
  // A character the PC lacks: the key with Alt, which has none.
  const PcKey pc = PcKeyOfScancode(key.scancode);
  if (!pc) return;
  std::vector<uint8_t> bytes;
  if (!right_alt) Append(bytes, MakeBytes(pc_key::kLeftAlt));
  Append(bytes, MakeBytes(pc));
  Append(bytes, BreakBytes(pc));
  if (!right_alt) Append(bytes, BreakBytes(pc_key::kLeftAlt));
  out.Stroke(bytes);
}

void LayoutKeys::TypeCode(uint8_t code, uint16_t modifiers, Keystrokes& out) {
  // The BIOS stores the character once the last Alt is up: a right Alt held (AltGr) lets go
  // around it.
  const bool right_alt = (modifiers & KMOD_RALT) != 0;
  std::vector<uint8_t> bytes;
  if (right_alt) Append(bytes, BreakBytes(pc_key::kRightAlt));
  Append(bytes, AltNumpadBytes(code));
  if (right_alt) Append(bytes, MakeBytes(pc_key::kRightAlt));
  out.Stroke(bytes);
}

}  // namespace kelto
