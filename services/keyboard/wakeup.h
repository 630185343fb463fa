// Lets the program thread sleep until the device thread has something for it (a key, a
// request). The device thread changes its atomics first and then calls Notify; the sleeper
// tests its condition under the lock, so no wake-up is lost between test and sleep.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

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
    if (condition()) return;
    if (sleep_watch_) sleep_watch_(true);
    do {
      ++sleeps_;
      asleep_ = true;
      slept_.notify_all();
      condition_.wait(lock);
      asleep_ = false;
    } while (!condition());
    if (sleep_watch_) sleep_watch_(false);
  }

  // Told on the sleeping thread when it begins to sleep and when it wakes for good; set before
  // the threads start.
  void SetSleepWatch(std::function<void(bool asleep)> watch) { sleep_watch_ = std::move(watch); }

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
  std::function<void(bool)> sleep_watch_;
};

}  // namespace kelto
