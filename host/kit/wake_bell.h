// Wakes a device thread that sleeps in poll() from any other thread: an eventfd that is written
// only while no wake-up is pending, so that a page's stream of changes costs one write.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace kelto {

class WakeBell {
 public:
  WakeBell() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~WakeBell() {
    if (fd_ >= 0) close(fd_);
  }
  WakeBell(const WakeBell&) = delete;
  WakeBell& operator=(const WakeBell&) = delete;

  bool usable() const { return fd_ >= 0; }
  // Readable while a wake-up is pending: for the sleeper's poll().
  int fd() const { return fd_; }

  // From any thread, after the change it tells of; never blocks.
  void Ring() {
    if (fd_ < 0 || pending_.exchange(true)) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
  }
  // On the sleeping thread once fd() was readable, before it looks at what changed: a ring
  // that comes between the read and the reset finds its change looked at all the same.
  void Take() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(fd_, &count, sizeof count);
    pending_.store(false);
  }

 private:
  int fd_;
  std::atomic<bool> pending_{false};
};

}  // namespace kelto
