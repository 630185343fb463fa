// The PC's screen and keyboard in the terminal the program was started from: the text screen
// as text on the terminal's main screen, mode 9 in half blocks, sixel or kitty graphics or a
// mosaic, and the terminal's keys as PC scancodes.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/presenter.h"
#include "host/terminal/cell_frame.h"
#include "host/terminal/pixel_picture.h"
#include "host/terminal/screen_cells.h"
#include "host/terminal/terminal_answers.h"
#include "host/terminal/terminal_device.h"
#include "host/terminal/terminal_keys.h"
#include "host/wake_bell.h"

namespace kelto {

class TerminalPresenter final : public Presenter {
 public:
  explicit TerminalPresenter(const PresenterSetup& setup);
  ~TerminalPresenter() override;

  void Open() override;
  DeviceScreen start_screen() const override { return start_screen_; }
  void Run() override;
  void Stop() override;
  void Close() override;
  void EmergencyRestore() noexcept override;
  void Ring() override;

  // The longest wait for the terminal's answers at start, and for the rest of an escape
  // sequence before an Esc counts as the Esc key alone.
  static constexpr std::chrono::milliseconds kAnswerWait{200};
  static constexpr std::chrono::milliseconds kEscapeWait{50};
  // Frames at most at the display's refresh rate.
  static constexpr std::chrono::microseconds kFrameInterval{16'667};

 private:
  enum class CanvasForm { kHalfBlocks, kPicture, kMosaic };

  void AskTerminal();
  bool TakeChange();
  void Input();
  void Strike(const std::vector<uint8_t>& scancodes);
  void Present();
  void PresentCanvasPicture(const TerminalSize& size, std::string& out);
  void PresentCursor(std::string& out);
  std::string ClosingBytes() const;

  const DisplayState& screen_;
  PresenterLink& link_;
  TerminalDevice terminal_;
  DeviceScreen start_screen_;
  TerminalAnswers answers_;
  std::optional<PictureProtocol> picture_protocol_;
  std::unique_ptr<PixelPicture> picture_;
  MosaicCells mosaic_;
  TerminalKeyDecoder keys_;
  std::string typed_;  // keys that came with the answers at start
  FrameWriter writer_;
  TerminalSize shown_size_;
  bool picture_shown_ = false;
  ScreenImage shown_picture_;
  std::optional<bool> cursor_shown_;
  int cursor_style_ = -1;
  uint32_t beeps_ = 0;
  bool input_closed_ = false;

  WakeBell wake_;       // rung by Ring and Stop
  int resize_fd_ = -1;  // a signalfd for SIGWINCH
  std::atomic<bool> stopping_{false};
  bool opened_ = false;
};

}  // namespace kelto
