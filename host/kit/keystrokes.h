// Where a display's decoded keys go, one whole key at a time.
#pragma once

#include <cstdint>
#include <span>

namespace kelto {

class Keystrokes {
 public:
  virtual ~Keystrokes() = default;
  // The scancode bytes of one key: its press and release (or one of them, where the host
  // reports them apart) with the shift keys it needs pressed around them. A stroke leaves the
  // shift keys as it found them and stores at most one key in the PC's keyboard buffer.
  virtual void Stroke(std::span<const uint8_t> scancodes) = 0;
};

}  // namespace kelto
