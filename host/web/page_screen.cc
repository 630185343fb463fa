#include "host/web/page_screen.h"

#include <algorithm>

#include "host/window/cursor_look.h"
#include "host/window/screen_pixels.h"

namespace kelto {
namespace {

// The display's refresh rate, at which a drawing program is seen as it draws.
constexpr auto kFrame = std::chrono::microseconds(1'000'000 / 60);

// 0xAARRGGBB as the bytes R, G, B, A of a canvas's image data.
constexpr uint32_t CanvasWord(uint32_t argb) {
  const uint32_t red = (argb >> 16) & 0xFF;
  const uint32_t green = (argb >> 8) & 0xFF;
  const uint32_t blue = argb & 0xFF;
  return 0xFF000000u | blue << 16 | green << 8 | red;
}

}  // namespace

PageScreen::PageScreen()
    : screen_(static_cast<size_t>(kCanvasWidth) * kCanvasHeight), pacing_(kFrame) {
  Resize(kStepWidth, kStepHeight);
}

void PageScreen::Resize(int width, int height) {
  width_ = std::clamp(width, 1, 16 * kStepWidth);
  height_ = std::clamp(height, 1, 16 * kStepHeight);
  area_ = ShownAreaIn(width_, height_);
  canvas_.assign(static_cast<size_t>(width_) * height_, CanvasWord(0));
  redraw_ = true;
}

uint32_t PageScreen::TakeBeeps(const DisplayState& screen) {
  const uint32_t beeps = screen.beeps.load(std::memory_order_relaxed);
  const uint32_t new_beeps = beeps - beeps_heard_;
  beeps_heard_ = beeps;
  return new_beeps;
}

PageScreen::Shown PageScreen::Frame(const DisplayState& screen, Clock::time_point now) {
  if (screen.changed.exchange(false, std::memory_order_acq_rel)) pacing_.Changed(now);
  const bool cursor = !ShownCursorRows(screen).empty();
  const bool lit =
      CursorLitAt(std::chrono::duration_cast<std::chrono::milliseconds>(now - blink_start_));
  const bool due = pacing_.Due(now, screen.program_waits.load(std::memory_order_acquire));
  if (!due && !redraw_ && !(cursor && lit != cursor_lit_)) {
    return pacing_.pending() ? Shown::kPending : Shown::kAsWere;
  }
  pacing_.Shown();
  redraw_ = false;
  cursor_lit_ = lit;
  DrawScreen(screen, cursor && lit, screen_.data(), kCanvasWidth);
  // The screen's pixels turned into the canvas's words before they are scaled: a large page
  // shows each of them many times.
  std::transform(screen_.begin(), screen_.end(), screen_.begin(), CanvasWord);
  const PixelRect whole{0, 0, kCanvasWidth, kCanvasHeight};
  CopyScaled(screen_.data(), kCanvasWidth, whole, area_, canvas_.data(), width_);
  return Shown::kAll;
}

}  // namespace kelto
