// The host's keys as the bytes of a PC keyboard.
#include "host/window/pc_key_of_scancode.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace kelto {
namespace {

using Bytes = std::vector<uint8_t>;

// Compares the whole PcKey, code and extended flag together: keypad 8 and the up arrow both have
// code 0x48, and only the flag tells them apart.
TEST(PcKeyOfScancodeTest, KeysGiveTheirSetOneCodes) {
  // The ends of each row of the PC keyboard, where a table shifted by one goes wrong first.
  const struct {
    SDL_Scancode scancode;
    PcKey key;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, {0x01}},
      {SDL_SCANCODE_1, {0x02}},
      {SDL_SCANCODE_0, {0x0B}},
      {SDL_SCANCODE_MINUS, {0x0C}},
      {SDL_SCANCODE_EQUALS, {0x0D}},
      {SDL_SCANCODE_BACKSPACE, {0x0E}},
      {SDL_SCANCODE_TAB, {0x0F}},
      {SDL_SCANCODE_Q, {0x10}},
      {SDL_SCANCODE_P, {0x19}},
      {SDL_SCANCODE_LEFTBRACKET, {0x1A}},
      {SDL_SCANCODE_RIGHTBRACKET, {0x1B}},
      {SDL_SCANCODE_A, {0x1E}},
      {SDL_SCANCODE_L, {0x26}},
      {SDL_SCANCODE_SEMICOLON, {0x27}},
      {SDL_SCANCODE_APOSTROPHE, {0x28}},
      {SDL_SCANCODE_BACKSLASH, {0x2B}},
      {SDL_SCANCODE_Z, {0x2C}},
      {SDL_SCANCODE_M, {0x32}},
      {SDL_SCANCODE_COMMA, {0x33}},
      {SDL_SCANCODE_PERIOD, {0x34}},
      {SDL_SCANCODE_SPACE, {0x39}},
      {SDL_SCANCODE_CAPSLOCK, {0x3A}},
      {SDL_SCANCODE_F1, {0x3B}},
      {SDL_SCANCODE_F10, {0x44}},
      {SDL_SCANCODE_KP_8, {0x48}},
      {SDL_SCANCODE_KP_MINUS, {0x4A}},
      {SDL_SCANCODE_KP_5, {0x4C}},
      {SDL_SCANCODE_KP_PLUS, {0x4E}},
      {SDL_SCANCODE_KP_1, {0x4F}},
      {SDL_SCANCODE_KP_0, {0x52}},
      {SDL_SCANCODE_UP, {0x48, true}},
      {SDL_SCANCODE_LEFT, {0x4B, true}},
      {SDL_SCANCODE_RIGHT, {0x4D, true}},
      {SDL_SCANCODE_DOWN, {0x50, true}},
      {SDL_SCANCODE_PAGEUP, {0x49, true}},
      {SDL_SCANCODE_PAGEDOWN, {0x51, true}},
      {SDL_SCANCODE_END, {0x4F, true}},
      {SDL_SCANCODE_INSERT, {0x52, true}},
      {SDL_SCANCODE_LGUI, {0x5B, true}},
      {SDL_SCANCODE_RGUI, {0x5C, true}},
      {SDL_SCANCODE_APPLICATION, {0x5D, true}},
  };
  // EXPECT lets the loop go on after a mismatch, and the scancode in the message tells which row
  // failed, as the rows share this one check.
  for (const auto& c : cases) EXPECT_EQ(PcKeyOfScancode(c.scancode), c.key) << c.scancode;
}

// Turns the mapping round, from PC key to host keys, so that a slip that sends two scancodes to
// one key shows even where the other tests have no row for them.
TEST(PcKeyOfScancodeTest, NoTwoHostKeysShareAPcKeyButTheTwoBackslashes) {
  // Keyed by code and flag together; by the code alone, Enter and keypad Enter (both 0x1C) would
  // count as one key.
  std::map<std::pair<uint8_t, bool>, std::vector<int>> host_keys;
  // Walks the whole scancode range, not just the table's entries, so a scancode that should have
  // no key is also caught if it lands on a taken one.
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const PcKey key = PcKeyOfScancode(static_cast<SDL_Scancode>(scancode));
    // Scancodes without a PC key are left out, or they would gather in one entry for code 0 and
    // fail the count below.
    if (key) host_keys[{key.code, key.extended}].push_back(scancode);
  }
  for (const auto& [key, scancodes] : host_keys) {
    // Code 0x2B is reached from both SDL_SCANCODE_BACKSLASH and SDL_SCANCODE_NONUSHASH. Its count
    // must be exactly 2, so losing one of the two fails just as a third would.
    const bool backslash = key == std::pair<uint8_t, bool>{0x2B, false};
    // The code is widened to int because a uint8_t would print as a character.
    EXPECT_EQ(scancodes.size(), backslash ? 2U : 1U) << int{key.first} << " " << key.second;
  }
}

// Mostly pairs with one code and different flags, such as left Ctrl {0x1D} and right Ctrl {0x1D,
// true}. The rows with {} expect no key; the last of them is SDL_NUM_SCANCODES, one past the valid
// range, which the lookup must answer rather than index with.
TEST(PcKeyOfScancodeTest, KeysThatLookAlikeAreTheirOwnKeys) {
  const struct {
    SDL_Scancode scancode;
    PcKey key;
  } cases[] = {
      {SDL_SCANCODE_RETURN, {0x1C}},     {SDL_SCANCODE_KP_ENTER, {0x1C, true}},
      {SDL_SCANCODE_LCTRL, {0x1D}},      {SDL_SCANCODE_RCTRL, {0x1D, true}},
      {SDL_SCANCODE_LALT, {0x38}},       {SDL_SCANCODE_RALT, {0x38, true}},
      {SDL_SCANCODE_SLASH, {0x35}},      {SDL_SCANCODE_KP_DIVIDE, {0x35, true}},
      {SDL_SCANCODE_KP_7, {0x47}},       {SDL_SCANCODE_HOME, {0x47, true}},
      {SDL_SCANCODE_KP_PERIOD, {0x53}},  {SDL_SCANCODE_DELETE, {0x53, true}},
      {SDL_SCANCODE_LSHIFT, {0x2A}},     {SDL_SCANCODE_RSHIFT, {0x36}},
      {SDL_SCANCODE_GRAVE, {0x29}},      {SDL_SCANCODE_NONUSBACKSLASH, {0x56}},
      {SDL_SCANCODE_NONUSHASH, {0x2B}},  {SDL_SCANCODE_F11, {0x57}},
      {SDL_SCANCODE_F12, {0x58}},        {SDL_SCANCODE_NUMLOCKCLEAR, {0x45}},
      {SDL_SCANCODE_SCROLLLOCK, {0x46}}, {SDL_SCANCODE_KP_MULTIPLY, {0x37}},
      {SDL_SCANCODE_PRINTSCREEN, {}},    {SDL_SCANCODE_PAUSE, {}},
      {SDL_SCANCODE_KP_EQUALS, {}},      {SDL_SCANCODE_F13, {}},
      {SDL_SCANCODE_UNKNOWN, {}},        {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PcKeyOfScancode(c.scancode), c.key) << c.scancode;
}

// A release is the press with 0x80 added to the code byte and the 0xE0 prefix left alone: 0x1E
// becomes 0x9E, and 0xE0 0x48 becomes 0xE0 0xC8. Pause sends its press and release codes together
// when pressed, so its release row is empty. PrtSc wraps its code in an extra 0x2A press or 0xAA
// release, which the Ctrl and Shift rows drop, and with Alt it becomes the single byte 0x54.
TEST(PcKeyOfScancodeTest, EventsSendTheBytesOfAPcKeyboard) {
  const uint16_t none = KMOD_NONE;
  const struct {
    SDL_Scancode scancode;
    bool pressed;
    // In these rows it changes the result only for Pause, which sends nothing on a repeat.
    bool repeat;
    // The Num Lock rows hold Ctrl as well, to pin down that it leaves that key's bytes alone,
    // unlike those of Pause.
    uint16_t modifiers;
    Bytes bytes;
  } cases[] = {
      {SDL_SCANCODE_A, true, false, none, {0x1E}},
      {SDL_SCANCODE_A, true, true, none, {0x1E}},  // a repeat is the press again
      {SDL_SCANCODE_A, false, false, none, {0x9E}},
      {SDL_SCANCODE_UP, true, false, none, {0xE0, 0x48}},
      {SDL_SCANCODE_UP, false, false, none, {0xE0, 0xC8}},
      {SDL_SCANCODE_RCTRL, false, false, KMOD_RCTRL, {0xE0, 0x9D}},
      {SDL_SCANCODE_PAUSE, true, false, none, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {SDL_SCANCODE_PAUSE, true, false, KMOD_LCTRL, {0xE0, 0x46, 0xE0, 0xC6}},
      {SDL_SCANCODE_PAUSE, true, false, KMOD_RCTRL, {0xE0, 0x46, 0xE0, 0xC6}},
      {SDL_SCANCODE_PAUSE, true, true, none, {}},
      {SDL_SCANCODE_PAUSE, false, false, none, {}},
      {SDL_SCANCODE_PRINTSCREEN, true, false, none, {0xE0, 0x2A, 0xE0, 0x37}},
      {SDL_SCANCODE_PRINTSCREEN, false, false, none, {0xE0, 0xB7, 0xE0, 0xAA}},
      {SDL_SCANCODE_PRINTSCREEN, true, false, KMOD_LCTRL, {0xE0, 0x37}},
      {SDL_SCANCODE_PRINTSCREEN, true, false, KMOD_RSHIFT, {0xE0, 0x37}},
      {SDL_SCANCODE_PRINTSCREEN, true, false, KMOD_LALT, {0x54}},
      {SDL_SCANCODE_SYSREQ, false, false, none, {0xD4}},
      {SDL_SCANCODE_NUMLOCKCLEAR, true, false, KMOD_LCTRL | KMOD_NUM, {0x45}},
      {SDL_SCANCODE_NUMLOCKCLEAR, false, false, KMOD_LCTRL, {0xC5}},
      {SDL_SCANCODE_KP_EQUALS, true, false, none, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyBytes(c.scancode, c.pressed, c.repeat, c.modifiers), c.bytes)
        << c.scancode << (c.pressed ? " pressed" : " released") << " mod " << c.modifiers;
  }
}

}  // namespace
}  // namespace kelto
