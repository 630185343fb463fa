// Lets the program thread sleep until the device thread has something for it (a key, a
// request). The device thread changes its atomics first and then calls Notify; the sleeper
// tests its condition under the lock, so no wake-up is lost between test and sleep.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kelto {

class Wakeup {
 public:
  void Notify() {
    { std::lock_guard<std::mutex> lock(mutex_); }
    condition_.notify_all();
  }

  template <typename Condition>
  void WaitUntil(Condition condition) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!condition()) {
      ++sleeps_;
      asleep_ = true;
      slept_.notify_all();
      condition_.wait(lock);
      asleep_ = false;
    }
  }

  // How often the sleeper has gone to sleep so far.
  uint64_t sleeps() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sleeps_;
  }

  // For a device that must strike at a known moment (the scripted key source): blocks until
  // the sleeper has gone to sleep more than `after` times in all and sleeps now.
  void AwaitSleeper(uint64_t after) {
    std::unique_lock<std::mutex> lock(mutex_);
    slept_.wait(lock, [this, after] { return asleep_ && sleeps_ > after; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  std::condition_variable slept_;
  uint64_t sleeps_ = 0;
  bool asleep_ = false;
};

}  // namespace kelto
