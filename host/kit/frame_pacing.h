// When a presenter shows the program's changes: at once when the program waits (for a key, in the
// line input, paused, at the exit prompt), and otherwise a frame's time after the first change
// not yet shown. So a page turn, which clears the screen and draws the next page without a
// wait, is one picture, and a program that keeps drawing is still seen as it draws.
#pragma once

#include <chrono>

namespace kelto {

class FramePacing {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacing(Clock::duration frame) : frame_(frame) {}
  void set_frame(Clock::duration frame) { frame_ = frame; }

  // A change of the screen was taken at `now`.
  void Changed(Clock::time_point now) {
    if (pending_) return;
    pending_ = true;
    due_ = now + frame_;
  }
  // Whether changes wait to be shown, and when they are due if the program does not wait first.
  bool pending() const { return pending_; }
  Clock::time_point due() const { return due_; }
  bool Due(Clock::time_point now, bool program_waits) const {
    return pending_ && (program_waits || now >= due_);
  }
  // What was changed has been shown.
  void Shown() { pending_ = false; }

 private:
  Clock::duration frame_;
  bool pending_ = false;
  Clock::time_point due_{};
};

}  // namespace kelto
