// The host's layout on the PC's keyboard: SDL's key and text events through the real keyboard
// hook and BIOS, down to the keys the program reads.
#include "host/window/layout_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "host/kit/typed_character.h"
#include "services/keyboard/bios_keyboard.h"
#include "services/keyboard/keyboard_hook.h"
#include "services/keyboard/keyboard_state.h"

namespace kelto {
namespace {

class PcKeyboard : public Keystrokes {
 public:
  void Stroke(std::span<const uint8_t> scancodes) override { device_.StrikeAll(scancodes); }
  // The keys stored so far, as (character, scan code).
  std::vector<Key> Keys() {
    std::vector<Key> keys;
    while (auto key = TakeBiosKey(state_.buffer, KeyboardFunctions::kEnhanced))
      keys.push_back(*key);
    return keys;
  }

 private:
  KeyboardState state_;
  KeyboardDevice device_{state_};
};

TEST(CodePage437OfTest, TypedCharactersHaveTheirCodesAndNoControlPicture) {
  const struct {
    char32_t point;
    int code;  // -1: none
  } cases[] = {
      {U'a', 'a'},       {U'~', '~'},       {U'\u00E9', 0x82}, {U'\u00FC', 0x81}, {U'\u00DF', 0xE1},
      {U'\u00F1', 0xA4}, {U'\u00A3', 0x9C}, {U'\u00B5', 0xE6}, {U'\u00B2', 0xFD}, {U'\u2500', 0xC4},
      {U'\u2302', 0x7F}, {U'\u00A0', 0xFF}, {U'\u20AC', -1},   {U'\u00B3', -1},   {U'\u263A', -1},
      {U'\u2022', -1},   {U'\u00C0', -1},   {U'\uFFFD', -1},   {0, -1},
  };
  for (const auto& c : cases) {
    const std::optional<uint8_t> code = CodePage437Of(c.point);
    if (c.code < 0) {
      EXPECT_FALSE(code) << static_cast<uint32_t>(c.point);
    } else {
      EXPECT_EQ(code, std::optional<uint8_t>(static_cast<uint8_t>(c.code)))
          << static_cast<uint32_t>(c.point);
    }
  }
}

TEST(CodePointsOfUtf8Test, WholeAndBrokenCharacters) {
  EXPECT_EQ(CodePointsOfUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            (std::vector<char32_t>{U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}));
  EXPECT_EQ(CodePointsOfUtf8("\xC3z\xE2\x82"),
            (std::vector<char32_t>{U'\uFFFD', U'z', U'\uFFFD', U'\uFFFD'}));
}

// Each event as SDL sends it: a press, its text, the settling after the events there were,
// the release.
struct Typing {
  LayoutKeys keys;
  PcKeyboard pc;
  void Press(SDL_Scancode scancode, SDL_Keycode symbol, const char* text, uint16_t modifiers = 0) {
    keys.KeyDown(scancode, false, modifiers, symbol, pc);
    if (text != nullptr) keys.Text(text, modifiers, pc);
    keys.Settle();
    keys.KeyUp(scancode, modifiers, pc);
  }
  void Modifier(SDL_Scancode scancode, bool down, uint16_t modifiers) {
    if (down) {
      keys.KeyDown(scancode, false, modifiers, SDLK_UNKNOWN, pc);
    } else {
      keys.KeyUp(scancode, modifiers, pc);
    }
    keys.Settle();
  }
};

std::vector<uint8_t> Characters(const std::vector<Key>& keys) {
  std::vector<uint8_t> characters;
  for (const Key& key : keys) characters.push_back(key.character);
  return characters;
}

TEST(LayoutKeysTest, TheLayoutsCharactersReachThePcInItsCodePage) {
  Typing typing;
  // A German layout: Z at the US Y, ü at the US [, a dead acute then e.
  typing.Press(SDL_SCANCODE_Y, 'z', "z");
  typing.Press(SDL_SCANCODE_Z, 'y', "y");
  typing.Modifier(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
  typing.Press(SDL_SCANCODE_Y, 'z', "Z", KMOD_LSHIFT);
  typing.Modifier(SDL_SCANCODE_LSHIFT, false, 0);
  typing.Press(SDL_SCANCODE_LEFTBRACKET, 0xFC, "\xC3\xBC");
  typing.Press(SDL_SCANCODE_EQUALS, SDLK_UNKNOWN, nullptr);  // dead key: no text
  typing.Press(SDL_SCANCODE_E, 'e', "\xC3\xA9");
  // AltGr+Q is @ on that layout; the right Alt stays down for the PC as for the host.
  typing.Modifier(SDL_SCANCODE_RALT, true, KMOD_RALT);
  typing.Press(SDL_SCANCODE_Q, 'q', "@", KMOD_RALT);
  typing.Modifier(SDL_SCANCODE_RALT, false, 0);
  typing.Press(SDL_SCANCODE_MINUS, 0xDF, "\xC3\x9F");
  EXPECT_EQ(Characters(typing.pc.Keys()),
            (std::vector<uint8_t>{'z', 'y', 'Z', 0x81, 0x82, '@', 0xE1}));
}

TEST(LayoutKeysTest, ACharacterThePcLacksIsTheKeyWithAltWithoutACharacter) {
  Typing typing;
  typing.Modifier(SDL_SCANCODE_RALT, true, KMOD_RALT);
  typing.Press(SDL_SCANCODE_E, 'e', "\xE2\x82\xAC", KMOD_RALT);  // €
  typing.Modifier(SDL_SCANCODE_RALT, false, 0);
  typing.Press(SDL_SCANCODE_3, '3', "\xC2\xB3");  // ³, as a layout may have it on a level
  EXPECT_EQ(typing.pc.Keys(), (std::vector<Key>{{0x00, 0x12}, {0x00, 0x7A}}));
}

TEST(LayoutKeysTest, KeysWithoutACharacterKeepThePcsTranslation) {
  Typing typing;
  // Ctrl and left Alt combinations are the PC's whatever the host's text says.
  typing.Modifier(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  typing.Press(SDL_SCANCODE_C, 'c', nullptr, KMOD_LCTRL);
  typing.Modifier(SDL_SCANCODE_LCTRL, false, 0);
  typing.Modifier(SDL_SCANCODE_LALT, true, KMOD_LALT);
  typing.Press(SDL_SCANCODE_A, 'a', "a", KMOD_LALT);
  typing.Modifier(SDL_SCANCODE_LALT, false, 0);
  // Right Alt where the layout has no third level is Alt too.
  typing.Modifier(SDL_SCANCODE_RALT, true, KMOD_RALT);
  typing.Press(SDL_SCANCODE_X, 'x', "x", KMOD_RALT);
  typing.Modifier(SDL_SCANCODE_RALT, false, 0);
  // Keys outside the typing block: their text is no further key.
  typing.Press(SDL_SCANCODE_SPACE, ' ', " ");
  typing.Press(SDL_SCANCODE_KP_1, SDLK_KP_1, "1", KMOD_NUM);
  typing.Press(SDL_SCANCODE_F1, SDLK_F1, nullptr);
  typing.Press(SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr);
  EXPECT_EQ(typing.pc.Keys(), (std::vector<Key>{{0x03, 0x2E},
                                                {0x00, 0x1E},
                                                {0x00, 0x2D},
                                                {' ', 0x39},
                                                {0x00, 0x4F},
                                                {0x00, 0x3B},
                                                {0x0D, 0x1C}}));
}

TEST(LayoutKeysTest, WhereThePcsKeyTypesTheSameCharacterItIsThatKeyWithItsScanCode) {
  Typing typing;
  typing.Press(SDL_SCANCODE_A, 'a', "a");  // the same on every Latin layout
  typing.Press(SDL_SCANCODE_Y, 'z', "z");  // German: another character, by its code
  typing.Modifier(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
  typing.Press(SDL_SCANCODE_2, '2', "@", KMOD_LSHIFT);   // US
  typing.Press(SDL_SCANCODE_2, '2', "\"", KMOD_LSHIFT);  // German
  typing.Modifier(SDL_SCANCODE_LSHIFT, false, 0);
  typing.Press(SDL_SCANCODE_NONUSHASH, '#', "#");  // German: the key left of Enter
  // Caps Lock is the host's: its capital goes by its code, whatever the PC's flag says.
  typing.Press(SDL_SCANCODE_B, 'b', "B", KMOD_CAPS);
  EXPECT_EQ(typing.pc.Keys(),
            (std::vector<Key>{
                {'a', 0x1E}, {'z', 0x00}, {'@', 0x03}, {'"', 0x00}, {'#', 0x00}, {'B', 0x00}}));
}

TEST(LayoutKeysTest, TextWithoutAKeyIsTypedAlone) {
  Typing typing;
  // An input method's commit, or a compose sequence's second character.
  typing.keys.Text("\xC3\xB1\xE2\x82\xAC!", 0, typing.pc);
  typing.keys.Settle();
  EXPECT_EQ(Characters(typing.pc.Keys()), (std::vector<uint8_t>{0xA4, '!'}));
}

}  // namespace
}  // namespace kelto
