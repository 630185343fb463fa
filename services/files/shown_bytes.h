// Which bytes of which file the program read last, for telling the user where the screen stands
// in the file (a window's or terminal's title). Written by the program thread at every read of a
// file, read by a presenter on the device thread; the program's rules never look at it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace kelto {

struct ShownBytes {
  std::string name;                // the file's own name
  uint64_t first = 0;              // the offset in the file of the read's first byte
  uint64_t count = 0;              // how many bytes the read gave: 0 past the end
  std::optional<uint64_t> length;  // the file's length at the open; nothing for a device
  bool operator==(const ShownBytes&) const = default;
};

class ShownBytesRecord {
 public:
  void Set(ShownBytes shown) {
    {
      const std::lock_guard lock(mutex_);
      shown_ = std::move(shown);
    }
    reads_.fetch_add(1, std::memory_order_release);
  }
  std::optional<ShownBytes> Get() const {
    const std::lock_guard lock(mutex_);
    return shown_;
  }
  // Grows with every Set: a reader looks again only when it has grown.
  uint32_t reads() const { return reads_.load(std::memory_order_acquire); }

 private:
  mutable std::mutex mutex_;
  std::optional<ShownBytes> shown_;
  std::atomic<uint32_t> reads_{0};
};

}  // namespace kelto
