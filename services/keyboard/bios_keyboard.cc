#include "services/keyboard/bios_keyboard.h"

#include <array>

#include "services/keyboard/scan_code.h"

namespace kelto {
namespace {

using scan::Make;

// The words a key stores, high byte scan code and low byte character code, with Shift (or
// Caps Lock for a letter, Num Lock for the keypad), with Ctrl, with Alt. 0: the key stores
// nothing. Character code F0h marks a combination that only the enhanced functions deliver.
struct KeyWords {
  uint16_t plain;
  uint16_t shift;
  uint16_t ctrl;
  uint16_t alt;
};

constexpr size_t kTableSize = 0x59;

// The standard PC keyboard translation, indexed by set-1 scan code (IBM AT, enhanced keyboard).
// clang-format off
constexpr std::array<KeyWords, kTableSize> kKeys = {{
  /* 00 */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 01 Esc */ {0x011B, 0x011B, 0x011B, 0x01F0},
  /* 02 1 */ {0x0231, 0x0221, 0x0000, 0x7800},
  /* 03 2 */ {0x0332, 0x0340, 0x0300, 0x7900},
  /* 04 3 */ {0x0433, 0x0423, 0x0000, 0x7A00},
  /* 05 4 */ {0x0534, 0x0524, 0x0000, 0x7B00},
  /* 06 5 */ {0x0635, 0x0625, 0x0000, 0x7C00},
  /* 07 6 */ {0x0736, 0x075E, 0x071E, 0x7D00},
  /* 08 7 */ {0x0837, 0x0826, 0x0000, 0x7E00},
  /* 09 8 */ {0x0938, 0x092A, 0x0000, 0x7F00},
  /* 0A 9 */ {0x0A39, 0x0A28, 0x0000, 0x8000},
  /* 0B 0 */ {0x0B30, 0x0B29, 0x0000, 0x8100},
  /* 0C - */ {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
  /* 0D = */ {0x0D3D, 0x0D2B, 0x0000, 0x8300},
  /* 0E Backspace */ {0x0E08, 0x0E08, 0x0E7F, 0x0EF0},
  /* 0F Tab */ {0x0F09, 0x0F00, 0x9400, 0xA500},
  /* 10 Q */ {0x1071, 0x1051, 0x1011, 0x1000},
  /* 11 W */ {0x1177, 0x1157, 0x1117, 0x1100},
  /* 12 E */ {0x1265, 0x1245, 0x1205, 0x1200},
  /* 13 R */ {0x1372, 0x1352, 0x1312, 0x1300},
  /* 14 T */ {0x1474, 0x1454, 0x1414, 0x1400},
  /* 15 Y */ {0x1579, 0x1559, 0x1519, 0x1500},
  /* 16 U */ {0x1675, 0x1655, 0x1615, 0x1600},
  /* 17 I */ {0x1769, 0x1749, 0x1709, 0x1700},
  /* 18 O */ {0x186F, 0x184F, 0x180F, 0x1800},
  /* 19 P */ {0x1970, 0x1950, 0x1910, 0x1900},
  /* 1A [ */ {0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0},
  /* 1B ] */ {0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0},
  /* 1C Enter */ {0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0},
  /* 1D Ctrl */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 1E A */ {0x1E61, 0x1E41, 0x1E01, 0x1E00},
  /* 1F S */ {0x1F73, 0x1F53, 0x1F13, 0x1F00},
  /* 20 D */ {0x2064, 0x2044, 0x2004, 0x2000},
  /* 21 F */ {0x2166, 0x2146, 0x2106, 0x2100},
  /* 22 G */ {0x2267, 0x2247, 0x2207, 0x2200},
  /* 23 H */ {0x2368, 0x2348, 0x2308, 0x2300},
  /* 24 J */ {0x246A, 0x244A, 0x240A, 0x2400},
  /* 25 K */ {0x256B, 0x254B, 0x250B, 0x2500},
  /* 26 L */ {0x266C, 0x264C, 0x260C, 0x2600},
  /* 27 ; */ {0x273B, 0x273A, 0x0000, 0x27F0},
  /* 28 ' */ {0x2827, 0x2822, 0x0000, 0x28F0},
  /* 29 ` */ {0x2960, 0x297E, 0x0000, 0x29F0},
  /* 2A Left Shift */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 2B \ */ {0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},
  /* 2C Z */ {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
  /* 2D X */ {0x2D78, 0x2D58, 0x2D18, 0x2D00},
  /* 2E C */ {0x2E63, 0x2E43, 0x2E03, 0x2E00},
  /* 2F V */ {0x2F76, 0x2F56, 0x2F16, 0x2F00},
  /* 30 B */ {0x3062, 0x3042, 0x3002, 0x3000},
  /* 31 N */ {0x316E, 0x314E, 0x310E, 0x3100},
  /* 32 M */ {0x326D, 0x324D, 0x320D, 0x3200},
  /* 33 , */ {0x332C, 0x333C, 0x0000, 0x33F0},
  /* 34 . */ {0x342E, 0x343E, 0x0000, 0x34F0},
  /* 35 / */ {0x352F, 0x353F, 0x0000, 0x35F0},
  /* 36 Right Shift */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 37 Keypad * */ {0x372A, 0x372A, 0x9600, 0x37F0},
  /* 38 Alt */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 39 Space */ {0x3920, 0x3920, 0x3920, 0x3920},
  /* 3A Caps Lock */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 3B F1 */ {0x3B00, 0x5400, 0x5E00, 0x6800},
  /* 3C F2 */ {0x3C00, 0x5500, 0x5F00, 0x6900},
  /* 3D F3 */ {0x3D00, 0x5600, 0x6000, 0x6A00},
  /* 3E F4 */ {0x3E00, 0x5700, 0x6100, 0x6B00},
  /* 3F F5 */ {0x3F00, 0x5800, 0x6200, 0x6C00},
  /* 40 F6 */ {0x4000, 0x5900, 0x6300, 0x6D00},
  /* 41 F7 */ {0x4100, 0x5A00, 0x6400, 0x6E00},
  /* 42 F8 */ {0x4200, 0x5B00, 0x6500, 0x6F00},
  /* 43 F9 */ {0x4300, 0x5C00, 0x6600, 0x7000},
  /* 44 F10 */ {0x4400, 0x5D00, 0x6700, 0x7100},
  /* 45 Num Lock */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 46 Scroll Lock */ {0x0000, 0x0000, 0x0000, 0x0000},
  // The keypad: plain is Num Lock off, shifted is Num Lock on; Alt types a character number.
  /* 47 7 Home */ {0x4700, 0x4737, 0x7700, 0x0000},
  /* 48 8 Up */ {0x4800, 0x4838, 0x8D00, 0x0000},
  /* 49 9 PgUp */ {0x4900, 0x4939, 0x8400, 0x0000},
  /* 4A - */ {0x4A2D, 0x4A2D, 0x8E00, 0x4AF0},
  /* 4B 4 Left */ {0x4B00, 0x4B34, 0x7300, 0x0000},
  /* 4C 5 */ {0x4CF0, 0x4C35, 0x8F00, 0x0000},
  /* 4D 6 Right */ {0x4D00, 0x4D36, 0x7400, 0x0000},
  /* 4E + */ {0x4E2B, 0x4E2B, 0x9000, 0x4EF0},
  /* 4F 1 End */ {0x4F00, 0x4F31, 0x7500, 0x0000},
  /* 50 2 Down */ {0x5000, 0x5032, 0x9100, 0x0000},
  /* 51 3 PgDn */ {0x5100, 0x5133, 0x7600, 0x0000},
  /* 52 0 Ins */ {0x5200, 0x5230, 0x9200, 0x0000},
  /* 53 . Del */ {0x5300, 0x532E, 0x9300, 0x0000},
  /* 54 SysRq */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 55 */ {0x0000, 0x0000, 0x0000, 0x0000},
  /* 56 102nd key */ {0x565C, 0x567C, 0x0000, 0x0000},
  /* 57 F11 */ {0x8500, 0x8700, 0x8900, 0x8B00},
  /* 58 F12 */ {0x8600, 0x8800, 0x8A00, 0x8C00},
}};

// The enhanced keyboard's own keys, behind E0h: the grey cursor block with character code E0h
// (Shift and Num Lock do not change them), the keypad's Enter and slash with scan code E0h, PrtSc.
constexpr std::array<KeyWords, kTableSize> kExtendedKeys = [] {
  std::array<KeyWords, kTableSize> keys{};
  keys[0x1C] = {0xE00D, 0xE00D, 0xE00A, 0xA600};  // keypad Enter
  keys[0x35] = {0xE02F, 0xE02F, 0x9500, 0xA400};  // keypad /
  keys[0x37] = {0x0000, 0x0000, 0x7200, 0x0000};  // PrtSc: only Ctrl+PrtSc is a key
  keys[0x47] = {0x47E0, 0x47E0, 0x77E0, 0x9700};  // Home
  keys[0x48] = {0x48E0, 0x48E0, 0x8DE0, 0x9800};  // Up
  keys[0x49] = {0x49E0, 0x49E0, 0x84E0, 0x9900};  // PgUp
  keys[0x4B] = {0x4BE0, 0x4BE0, 0x73E0, 0x9B00};  // Left
  keys[0x4D] = {0x4DE0, 0x4DE0, 0x74E0, 0x9D00};  // Right
  keys[0x4F] = {0x4FE0, 0x4FE0, 0x75E0, 0x9F00};  // End
  keys[0x50] = {0x50E0, 0x50E0, 0x91E0, 0xA000};  // Down
  keys[0x51] = {0x51E0, 0x51E0, 0x76E0, 0xA100};  // PgDn
  keys[0x52] = {0x52E0, 0x52E0, 0x92E0, 0xA200};  // Ins
  keys[0x53] = {0x53E0, 0x53E0, 0x93E0, 0xA300};  // Del
  return keys;
}();

// The digit each keypad key types while Alt is held, or -1.
constexpr std::array<int8_t, 13> kKeypadDigits = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -1};
// clang-format on

constexpr uint8_t kHeldInsert = 0x80;
constexpr uint8_t kHeldCapsLock = 0x40;
constexpr uint8_t kHeldNumLock = 0x20;
constexpr uint8_t kHeldScrollLock = 0x10;

constexpr uint8_t kEnhancedOnly = 0xF0;
constexpr uint8_t kGreyKey = 0xE0;
constexpr uint8_t kLastPlainScan = 0x84;

bool IsKeypad(uint8_t code) {
  return code >= Make(ScanCode::kKeypad7) && code <= Make(ScanCode::kKeypadPoint) &&
         code != Make(ScanCode::kKeypadMinus) && code != Make(ScanCode::kKeypadPlus);
}

bool IsLetter(uint16_t plain) {
  const uint8_t character = plain & 0xFF;
  return character >= 'a' && character <= 'z';
}

}  // namespace

void BiosKeyboard::HandleByte(uint8_t byte) {
  if (pause_bytes_left_ > 0) {
    // The Pause key's own sequence; the BIOS's pause is no part of this system.
    --pause_bytes_left_;
    return;
  }
  if (byte == scan::kPausePrefix) {
    pause_bytes_left_ = 2;
    return;
  }
  if (byte == scan::kExtendedPrefix) {
    extended_ = true;
    return;
  }
  const bool extended = extended_;
  extended_ = false;
  const bool release = (byte & scan::kRelease) != 0;
  const uint8_t code = byte & ~scan::kRelease;

  switch (code) {
    case Make(ScanCode::kLeftShift):
    case Make(ScanCode::kRightShift):
      // E0h 2Ah and E0h 36h are the shifts that the keyboard adds around grey keys itself.
      if (!extended) HandleShiftKey(code, release);
      return;
    case Make(ScanCode::kCtrl):
      (extended ? right_ctrl_ : left_ctrl_) = !release;
      flags_ = (left_ctrl_ || right_ctrl_) ? (flags_ | shift_flag::kCtrl)
                                           : (flags_ & ~shift_flag::kCtrl);
      return;
    case Make(ScanCode::kAlt):
      (extended ? right_alt_ : left_alt_) = !release;
      if (left_alt_ || right_alt_) {
        if (!release) alt_number_ = -1;
        flags_ |= shift_flag::kAlt;
      } else {
        flags_ &= ~shift_flag::kAlt;
        // A number typed on the keypad with Alt held is the character of that code.
        if (alt_number_ > 0) Store(static_cast<uint16_t>(alt_number_));
        alt_number_ = -1;
      }
      return;
    case Make(ScanCode::kCapsLock):
      HandleLockKey(shift_flag::kCapsLock, kHeldCapsLock, release);
      return;
    case Make(ScanCode::kNumLock):
      // Ctrl+Num Lock is the BIOS's own pause, which this system does not have.
      if ((flags_ & shift_flag::kCtrl) != 0) return;
      HandleLockKey(shift_flag::kNumLock, kHeldNumLock, release);
      return;
    case Make(ScanCode::kScrollLock):
      if ((flags_ & shift_flag::kCtrl) != 0) {
        // Break: the buffer is emptied and holds the break record alone.
        if (!release) {
          buffer_.Clear();
          (void)buffer_.Push(Key{0, 0});
        }
        return;
      }
      if (!extended) HandleLockKey(shift_flag::kScrollLock, kHeldScrollLock, release);
      return;
    default:
      break;
  }
  if (release) {
    if (code == Make(ScanCode::kKeypad0)) held_ &= ~kHeldInsert;
    return;
  }
  HandleKey(code, extended);
}

void BiosKeyboard::HandleShiftKey(uint8_t code, bool release) {
  const uint8_t flag =
      code == Make(ScanCode::kLeftShift) ? shift_flag::kLeftShift : shift_flag::kRightShift;
  flags_ = release ? (flags_ & ~flag) : (flags_ | flag);
}

void BiosKeyboard::HandleLockKey(uint8_t flag, uint8_t held, bool release) {
  if (release) {
    held_ &= ~held;
    return;
  }
  if ((held_ & held) != 0) return;  // a repeat of a key held down toggles nothing
  held_ |= held;
  flags_ ^= flag;
}

void BiosKeyboard::HandleKey(uint8_t code, bool extended) {
  if (code >= kTableSize) return;
  const bool ctrl = (flags_ & shift_flag::kCtrl) != 0;
  const bool alt = (flags_ & shift_flag::kAlt) != 0;
  const bool shifted = (flags_ & (shift_flag::kLeftShift | shift_flag::kRightShift)) != 0;
  const KeyWords& words = extended ? kExtendedKeys[code] : kKeys[code];

  // Ctrl+Alt+Del would restart the machine: here it stores nothing. With Alt held, Alt wins
  // over Ctrl for every other key.
  if (ctrl && alt && code == Make(ScanCode::kKeypadPoint)) return;
  if (alt) {
    if (!extended && IsKeypad(code)) {
      const int digit = kKeypadDigits[code - Make(ScanCode::kKeypad7)];
      if (digit >= 0) {
        alt_number_ = ((alt_number_ < 0 ? 0 : alt_number_) * 10 + digit) % 256;
        return;
      }
    }
    alt_number_ = -1;  // any other key ends a number typed on the keypad
    Store(words.alt);
    return;
  }
  if (ctrl) {
    Store(words.ctrl);
    return;
  }
  bool use_shifted = shifted;
  if (!extended && IsLetter(words.plain)) {
    use_shifted = shifted != ((flags_ & shift_flag::kCapsLock) != 0);
  } else if (!extended && IsKeypad(code)) {
    use_shifted = shifted != ((flags_ & shift_flag::kNumLock) != 0);
  } else if (extended) {
    use_shifted = false;
  }
  // Ins toggles the insert state when it is the Ins key rather than the keypad's 0.
  if (code == Make(ScanCode::kKeypad0) && (extended || !use_shifted)) {
    if ((held_ & kHeldInsert) != 0) return;
    held_ |= kHeldInsert;
    flags_ ^= shift_flag::kInsert;
  }
  Store(use_shifted ? words.shift : words.plain);
}

void BiosKeyboard::Store(uint16_t word) {
  if (word == 0) return;  // a combination without a code
  // A full buffer loses the key, as the BIOS's beep tells.
  (void)buffer_.Push(Key{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)});
}

std::optional<Key> TakeBiosKey(KeyBuffer& buffer, KeyboardFunctions functions) {
  for (;;) {
    std::optional<Key> key = buffer.Pop();
    if (!key || functions == KeyboardFunctions::kEnhanced) return key;
    if (key->scan == kGreyKey) {
      key->scan = key->character == '/' ? Make(ScanCode::kSlash) : Make(ScanCode::kEnter);
    }
    // A character F0h with scan code 0 was typed with Alt on the keypad: a character like any.
    if ((key->character == kEnhancedOnly && key->scan != 0) || key->scan > kLastPlainScan) {
      continue;
    }
    if (key->character == kGreyKey && key->scan != 0) key->character = 0;
    return key;
  }
}

}  // namespace kelto
