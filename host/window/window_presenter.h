// The whole PC screen in a window and the PC keyboard from its keys, on SDL over X11.
//
// SDL runs on the device thread alone. The program thread never calls SDL or Xlib: its bell
// writes to an eventfd, and the device thread sleeps in poll() on that and on the X
// connection. So no wake-up of the program's can reach the X server after the window is gone,
// and a lost connection is always met on the device thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/kit/device_loop.h"
#include "host/kit/keystrokes.h"
#include "host/kit/presenter.h"
#include "host/kit/scaled_copy.h"
#include "host/kit/screen_title.h"
#include "host/window/layout_keys.h"
#include "host/window/speaker_output.h"

struct SDL_Surface;
struct SDL_Window;
union SDL_Event;
struct _XDisplay;

namespace kelto {

class WindowPresenter final : public Presenter, private LoopDevice, private Keystrokes {
 public:
  explicit WindowPresenter(const PresenterSetup& setup);
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  void Open() override;
  DeviceScreen start_screen() const override { return {}; }
  void Run() override;
  void Stop() override;
  void Close() override;
  void Ring() override;

  // From the X error handlers, on the device thread.
  void ConnectionLost();
  // Tells the first error that is not about a resource already gone on standard error.
  void TellXError(unsigned char error_code, unsigned char request_code);
  bool IsOwnWindow(unsigned long resource) const { return resource == x_window_; }
  void WindowGone() { window_gone_ = true; }

 private:
  using Clock = std::chrono::steady_clock;

  // Runs `call`, which goes into SDL or Xlib, so that a loss of the connection met inside it
  // comes back here (false then, and also when the connection was lost before). A jump out of
  // `call` skips every frame between, so `call` must hold no object of its own that needs
  // destroying.
  template <typename Call>
  bool Guarded(const Call& call);
  void Handle(const SDL_Event& event);
  void Stroke(std::span<const uint8_t> scancodes) override;
  void SetIcon();

  // The window in the device loop.
  void TakeQueued() override;
  bool Showing() const override { return !connection_lost_ && !window_gone_; }
  bool Stale(Clock::time_point now) override;
  bool Present(Clock::time_point now, bool changed) override;
  void Bell() override;
  void Tend(Clock::time_point now) override;
  bool AddWaits(DeviceWaits& waits) override;
  void Woken(const DeviceWaits&) override {}

  // Draws the screen into the window; false when it has no surface.
  bool Draw(Clock::time_point now, bool changed);
  bool CursorLit(Clock::time_point now) const;
  // Writes `part` of the drawn screen into the window's surface; the window pixels written.
  PixelRect ShowPart(SDL_Surface* surface, const PixelRect& part);
  void UpdateTitle();

  const DisplayState& screen_;
  PresenterLink& link_;

  SDL_Window* window_ = nullptr;
  _XDisplay* x_display_ = nullptr;
  unsigned long x_window_ = 0;
  bool video_started_ = false;

  DeviceLoop loop_;  // rung by Ring and Stop

  // The device thread's own.
  bool connection_lost_ = false;
  bool window_gone_ = false;
  bool closed_ = false;
  bool end_asked_ = false;
  bool x_error_told_ = false;
  bool redraw_ = true;
  Clock::time_point blink_start_{};
  bool cursor_drawn_lit_ = false;
  bool cursor_drawn_ = false;
  // Where the cursor was drawn, and in which size of window: a blink alone redraws its cell.
  uint8_t cursor_drawn_row_ = 0;
  uint8_t cursor_drawn_column_ = 0;
  CursorShape cursor_drawn_shape_;
  int surface_drawn_width_ = 0;
  int surface_drawn_height_ = 0;
  // The screen as last drawn, 640 × 350.
  std::vector<uint32_t> drawn_ = std::vector<uint32_t>(kCanvasWidth * kCanvasHeight);
  // The window's rows in screen pixels' format, where the surface has another one.
  std::vector<uint32_t> converted_;
  TitleWatch title_;
  LayoutKeys layout_keys_;
  SpeakerOutput speaker_;
  bool tone_sounds_ = false;
};

}  // namespace kelto
