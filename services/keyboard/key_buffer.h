// The BIOS keyboard buffer: sixteen keys, each a character code and a scan code, oldest first.
// The device thread stores keys, the program thread takes them.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

namespace kelto {

struct Key {
  uint8_t character = 0;  // 0 (or E0h) for keys looked up by their scan code
  uint8_t scan = 0;
  constexpr bool operator==(const Key&) const = default;
};

class KeyBuffer {
 public:
  static constexpr size_t kCapacity = 16;

  // False when the buffer is full: the key is lost, as on the PC.
  bool Push(Key key);
  std::optional<Key> Pop();
  std::optional<Key> Peek() const;
  void Clear();
  bool Empty() const;
  size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::array<Key, kCapacity> keys_{};
  size_t first_ = 0;
  size_t count_ = 0;
};

}  // namespace kelto
