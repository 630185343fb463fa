// Lets the program thread sleep until the device thread has something for it (a key, a
// request). The device thread changes its atomics first and then calls Notify; the sleeper
// tests its condition under the lock, so no wake-up is lost between test and sleep.
#pragma once

#include <condition_variable>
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
    condition_.wait(lock, condition);
  }

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
};

}  // namespace kelto
