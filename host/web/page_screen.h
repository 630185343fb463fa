// The PC's screen as the page shows it: the display state drawn into the canvas's own pixels as
// the window draws it, the 640 × 350 screen scaled by the one fit to the 4:3 of the PC's display
// (whole steps where the canvas allows) and the one scaler (nearest neighbour), centred on
// black, so that the browser scales nothing. Called on the page's thread, once an animation
// frame, while the program draws on its own thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/kit/frame_pacing.h"
#include "host/kit/scaled_copy.h"
#include "host/window/shown_area.h"
#include "services/display/display_state.h"

namespace kelto {

class PageScreen {
 public:
  using Clock = FramePacing::Clock;

  PageScreen();

  // The canvas's size in device pixels; what is drawn next fills it.
  void Resize(int width, int height);
  // Draws the screen when it has changed (a page turn shown whole, as the window shows it) or the
  // cursor blinks.
  enum class Shown : uint8_t {
    kAll,      // the pixels changed, and show every change made so far
    kAsWere,   // they stay as they were, and show every change made so far
    kPending,  // they stay as they were, and changes wait for the frame they are due in
  };
  Shown Frame(const DisplayState& screen, Clock::time_point now);
  // The canvas's pixels, RGBA bytes row by row, width() × height().
  const uint8_t* pixels() const { return reinterpret_cast<const uint8_t*>(canvas_.data()); }
  int width() const { return width_; }
  int height() const { return height_; }
  const ShownArea& area() const { return area_; }
  // Beeps sounded since the last look.
  uint32_t TakeBeeps(const DisplayState& screen);

 private:
  int width_ = kStepWidth;
  int height_ = kStepHeight;
  ShownArea area_;
  std::vector<uint32_t> screen_;  // 640 × 350, drawn as the window draws it, then as RGBA
  std::vector<uint32_t> canvas_;  // width_ × height_, RGBA bytes in memory order
  FramePacing pacing_;
  Clock::time_point blink_start_ = Clock::now();
  bool cursor_lit_ = false;
  bool redraw_ = true;
  uint32_t beeps_heard_ = 0;
};

}  // namespace kelto
