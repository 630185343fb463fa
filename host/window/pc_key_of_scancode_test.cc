// The host's keys as the bytes of a PC keyboard.
#include "host/window/pc_key_of_scancode.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kelto {
namespace {

using Bytes = std::vector<uint8_t>;

// Goes through kScancodeKeys and counts how many scancodes lead to each PC key, then shows that
// the keys found are exactly the expected set.
TEST(PcKeyOfScancodeTest, EveryPcKeyHasOnePlaceAndTheAliasIsTheOnlyShare) {
  const std::set<uint8_t> extended_codes = {0x1C, 0x1D, 0x35, 0x38, 0x47, 0x48, 0x49, 0x4B, 0x4D,
                                            0x4F, 0x50, 0x51, 0x52, 0x53, 0x5B, 0x5C, 0x5D};
  // The key is the code together with the extended flag, as one code can stand for two keys: 1Ch
  // is Enter, and with E0 the keypad's Enter.
  std::map<std::pair<uint8_t, bool>, int> places;
  for (const ScancodeKey& entry : kScancodeKeys) {
    ASSERT_TRUE(entry.key) << entry.scancode;
    // Also catches a scancode listed twice with different keys: the lookup table keeps the later
    // entry, so the earlier one would fail here.
    EXPECT_EQ(PcKeyOfScancode(entry.scancode), entry.key) << entry.scancode;
    ++places[{entry.key.code, entry.key.extended}];
  }
  // 0x01..0x53 without the two codes that PrtSc and Pause share with keypad keys' E0 forms,
  // 0x56, 0x57, 0x58, and the seventeen E0 keys: the whole enhanced keyboard but PrtSc and
  // Pause.
  int plain = 0;
  for (const auto& [key, count] : places) {
    const auto [code, extended] = key;
    if (extended) {
      EXPECT_TRUE(extended_codes.contains(code)) << int{code};
    } else {
      ++plain;
      EXPECT_TRUE((code >= 0x01 && code <= 0x53) || code == 0x56 || code == 0x57 || code == 0x58)
          << int{code};
    }
    // Only the plain backslash, 2Bh, may be reached from two scancodes.
    EXPECT_EQ(count, code == pc_key::kBackslash.code && !extended ? 2 : 1) << int{code};
  }
  // The loop let through only codes 01h to 53h (83 of them) and three more, and a map holds each
  // once, so a count of 86 means that none is missing. The same reasoning covers the extended keys
  // on the next line.
  EXPECT_EQ(plain, 0x53 + 3);
  EXPECT_EQ(places.size() - static_cast<size_t>(plain), extended_codes.size());
}

// Pairs such as the two Ctrl keys share a code and differ only in the extended flag. The cases
// with an empty key are those the lookup must refuse, the last of them one past the end of its
// table.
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

// A release is the press with 80h added to the code, so 1Eh becomes 9Eh; an E0 prefix stays as it
// is, so E0 48 becomes E0 C8. Pause sends its make and break bytes together on the press, which is
// why its release and repeat are empty. PrtSc has three forms: with no modifier it is wrapped in
// E0 2A and E0 AA, with Shift or Ctrl it is E0 37 alone, and with Alt it is 54h. SysRq gives that
// last form without any modifier set, so its release is D4h.
TEST(PcKeyOfScancodeTest, EventsSendTheBytesOfAPcKeyboard) {
  const uint16_t none = KMOD_NONE;
  const struct {
    SDL_Scancode scancode;
    bool pressed;
    bool repeat;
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
