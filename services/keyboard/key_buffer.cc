/*
 * Keeps keys in a ring guarded by one mutex: first_ is the oldest key's slot, count_ says how many
 * are stored, and the slot to write is worked out from both.
 */
#include "services/keyboard/key_buffer.h"

namespace kelto {

bool KeyBuffer::Push(Key key) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == kCapacity) return false;
  // With first_ 14 and count_ 3 the key goes to slot 1.
  keys_[(first_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

std::optional<Key> KeyBuffer::Pop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == 0) return std::nullopt;
  const Key key = keys_[first_];
  first_ = (first_ + 1) % kCapacity;
  --count_;
  return key;
}

std::optional<Key> KeyBuffer::Peek() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == 0) return std::nullopt;
  return keys_[first_];
}

void KeyBuffer::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  count_ = 0;
}

size_t KeyBuffer::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

bool KeyBuffer::Empty() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_ == 0;
}

}  // namespace kelto
