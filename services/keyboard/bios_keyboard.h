// The handler that the keyboard hook passes keys on to: the PC BIOS's part of the keyboard
// interrupt. It keeps the shift flags (0040:0017h), turns each struck key into a word of
// (scan code, character code) by the standard translation and stores it in the 16-key buffer.
// Runs on the device thread only; the program thread reads keys through TakeBiosKey.
#pragma once

#include <cstdint>
#include <optional>

#include "services/keyboard/key_buffer.h"

namespace kelto {

// The BIOS keyboard flags byte at 0040:0017h.
namespace shift_flag {
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kCtrl = 0x04;
inline constexpr uint8_t kAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kInsert = 0x80;
}  // namespace shift_flag

// The BIOS keyboard read functions: the plain ones (00h, 01h) of the 84-key keyboard, or the
// enhanced ones (10h, 11h) that also deliver the enhanced keyboard's own keys.
enum class KeyboardFunctions { kPlain, kEnhanced };

class BiosKeyboard {
 public:
  explicit BiosKeyboard(KeyBuffer& buffer) : buffer_(buffer) {}

  // One keyboard interrupt with `byte` at the data port.
  void HandleByte(uint8_t byte);

  uint8_t shift_flags() const { return flags_; }

 private:
  void HandleShiftKey(uint8_t code, bool release);
  void HandleLockKey(uint8_t flag, uint8_t held, bool release);
  void HandleKey(uint8_t code, bool extended);
  void Store(uint16_t word);

  KeyBuffer& buffer_;
  uint8_t flags_ = 0;
  uint8_t held_ = 0;        // lock and Ins keys held down, so that repeats do not toggle
  bool left_ctrl_ = false;  // Ctrl and Alt are each kept per side; the flags bit is either
  bool right_ctrl_ = false;
  bool left_alt_ = false;
  bool right_alt_ = false;
  bool extended_ = false;     // the last byte was E0h
  int pause_bytes_left_ = 0;  // the rest of the Pause key's E1h sequence
  int alt_number_ = -1;       // the number typed on the keypad while Alt is held, or none
};

// Takes the oldest key by the chosen read function, or nothing when no key is there. The plain
// functions skip the enhanced keyboard's own combinations and report its grey keys with
// character code 0, as an 84-key keyboard would have sent them.
std::optional<Key> TakeBiosKey(KeyBuffer& buffer, KeyboardFunctions functions);

}  // namespace kelto
