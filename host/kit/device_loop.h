// The device thread's loop, one for every presenter: it sleeps in poll() on the wake-up bell and
// on the device's own descriptors, takes the program's changes, shows them as the frame pacing
// says, sounds the PC's speaker at most once a frame, keeps the time-outs the device asks for,
// and returns on Stop. A presenter plugs its device in as a LoopDevice.
#pragma once

#include <poll.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "host/kit/frame_pacing.h"
#include "host/kit/wake_bell.h"
#include "services/display/display_state.h"

namespace kelto {

// What a device asks of one sleep: the descriptors it waits on beside the bell, and the
// earliest moment it wants to be woken at.
class DeviceWaits {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kMostDescriptors = 4;

  explicit DeviceWaits(Clock::time_point now) : now_(now) {}
  // Waits on `fd` (-1: on nothing) for `events`; the index to find its `revents` by after the
  // sleep. A descriptor is always told of its end (POLLHUP, POLLERR), also with no events.
  int Add(int fd, short events);
  // Wakes no later than `moment`.
  void Until(Clock::time_point moment);

  // Milliseconds for poll(): -1 for no time-out, 0 when a moment has come.
  int timeout() const { return timeout_; }
  // The turn's moment, which the time-outs count from.
  Clock::time_point now() const { return now_; }
  pollfd* fds() { return fds_.data(); }
  int count() const { return count_; }
  const pollfd& At(int index) const { return fds_[static_cast<size_t>(index)]; }

 private:
  Clock::time_point now_;
  int timeout_ = -1;
  std::array<pollfd, kMostDescriptors> fds_{};
  int count_ = 0;
};

class LoopDevice {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~LoopDevice() = default;
  // First in every turn: what the device has already taken in, which poll() would not see
  // (SDL's queue of events).
  virtual void TakeQueued() {}
  // While keys are held back for the program, it waits only for them, not for the user: it is
  // shown as while it draws, once a frame.
  virtual bool HoldsKeys() const { return false; }
  // Whether anything can be shown (false once the window is gone): while not, nothing is.
  virtual bool Showing() const { return true; }
  // Whether the device needs the screen shown again apart from the program's changes: a resize,
  // a window to draw anew, the cursor's blink.
  virtual bool Stale(Clock::time_point now) = 0;
  // Shows the screen; `changed` when the program changed it since it was last shown. False when
  // there was nothing to show it on.
  virtual bool Present(Clock::time_point now, bool changed) = 0;
  // The PC's speaker.
  virtual void Bell() = 0;
  // After the turn's picture, before the sleep: the keys held back, the device's end.
  virtual void Tend(Clock::time_point now) = 0;
  // What the next sleep waits on besides the bell; false when there must be none (events are
  // queued already).
  virtual bool AddWaits(DeviceWaits& waits) = 0;
  // After the sleep, with what it found.
  virtual void Woken(const DeviceWaits& waits) = 0;
};

class DeviceLoop {
 public:
  using Clock = std::chrono::steady_clock;

  // The frame of a display at 60 Hz.
  static constexpr std::chrono::microseconds kFrameInterval{16'667};

  struct Rules {
    Clock::duration frame = kFrameInterval;
    // A picture at most once a frame even while the program waits (a window's surface costs a
    // whole copy), where otherwise a wait is shown at once.
    bool one_picture_a_frame = false;
    // On Stop the last screen is shown also when nothing is known to have changed.
    bool last_picture_always = false;
  };

  DeviceLoop(const DisplayState& screen, Rules rules) : screen_(screen), rules_(rules) {}

  bool usable() const { return wake_.usable(); }
  // The display's own refresh rate, found when it opens.
  void set_frame(Clock::duration frame) {
    rules_.frame = frame;
    pacing_.set_frame(frame);
  }

  // From any thread: wakes the loop (the presenter's Ring), and ends it after the last screen
  // was shown.
  void Ring() { wake_.Ring(); }
  void Stop() {
    stopping_.store(true);
    wake_.Ring();
  }

  // On the device thread, until Stop or until poll() fails.
  void Run(LoopDevice& device);

 private:
  void SoundBell(Clock::time_point now, LoopDevice& device, DeviceWaits& waits);

  const DisplayState& screen_;
  Rules rules_;
  FramePacing pacing_{rules_.frame};
  WakeBell wake_;
  std::atomic<bool> stopping_{false};
  uint32_t beeps_ = 0;
  Clock::time_point next_bell_{};
  Clock::time_point next_picture_{Clock::time_point::min()};
};

}  // namespace kelto
