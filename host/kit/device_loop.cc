/*
 * Each turn of Run gathers every reason to wake into one DeviceWaits, whose earliest moment
 * becomes the time-out of a single poll(). Changes, beeps and Stop arrive through atomics, which
 * each turn reads afresh, whatever ended the sleep. Pictures and beeps held back leave a moment in
 * the waits, so they need no further ring to be shown or sounded.
 */
#include "host/kit/device_loop.h"

#include <algorithm>
#include <cerrno>

namespace kelto {

int DeviceWaits::Add(int fd, short events) {
  fds_[static_cast<size_t>(count_)] = {fd, events, 0};
  return count_++;
}

void DeviceWaits::Until(Clock::time_point moment) {
  // Rounded up, so that poll() does not end before the moment: 1.2 ms left gives 2, where 1 would
  // wake too early. A moment already past gives 0.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - now_).count();
  const int milliseconds = static_cast<int>(std::max<int64_t>(left, 0));
  timeout_ = timeout_ < 0 ? milliseconds : std::min(timeout_, milliseconds);
}

// The beeps of a paste that passes the answer's limit are one sound.
void DeviceLoop::SoundBell(Clock::time_point now, LoopDevice& device, DeviceWaits& waits) {
  const uint32_t beeps = screen_.beeps.load(std::memory_order_relaxed);
  if (beeps == beeps_) return;
  if (now >= next_bell_) {
    // Until the frame is over beeps_ stays behind the counter, so later turns still see the beep
    // as owed.
    beeps_ = beeps;
    next_bell_ = now + rules_.frame;
    device.Bell();
  }
  waits.Until(next_bell_);
}

void DeviceLoop::Run(LoopDevice& device) {
  for (;;) {
    device.TakeQueued();
    // Read before the changes are taken, so that a change made before Stop is in the last picture.
    const bool stopping = stopping_.load();
    const Clock::time_point now = Clock::now();
    if (screen_.changed.exchange(false, std::memory_order_acq_rel)) pacing_.Changed(now);
    DeviceWaits waits(now);
    SoundBell(now, device, waits);
    const bool showing = device.Showing();
    if (stopping) {
      // The last screen is shown whole, whether the program waited for it or not.
      if (showing && (rules_.last_picture_always || pacing_.pending() || device.Stale(now))) {
        device.Present(now, pacing_.pending());
        pacing_.Shown();
      }
      return;
    }
    // After the change was taken: a wait that it finds began after what it shows was drawn.
    const bool program_waits =
        screen_.program_waits.load(std::memory_order_acquire) && !device.HoldsKeys();
    const bool wanted = showing && (pacing_.Due(now, program_waits) || device.Stale(now));
    if (wanted && now >= next_picture_) {
      const bool shown = device.Present(now, pacing_.pending());
      pacing_.Shown();
      if (shown && rules_.one_picture_a_frame) next_picture_ = now + rules_.frame;
    }
    device.Tend(now);

    if (showing) {
      // Also true right after a picture moved next_picture_ on, which gives one more turn a frame
      // later.
      if (wanted && now < next_picture_) waits.Until(next_picture_);
      if (pacing_.pending()) waits.Until(std::max(pacing_.due(), next_picture_));
    }
    const int wake = waits.Add(wake_.fd(), POLLIN);
    if (!device.AddWaits(waits)) continue;
    const int ready = poll(waits.fds(), static_cast<nfds_t>(waits.count()), waits.timeout());
    if (ready < 0 && errno != EINTR) return;
    if ((waits.At(wake).revents & POLLIN) != 0) wake_.Take();
    device.Woken(waits);
  }
}

}  // namespace kelto
