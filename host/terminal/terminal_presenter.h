// The PC's screen and keyboard in the terminal the program was started from, on its alternate
// screen: the text screen as text, mode 9 as a sixel or kitty picture where the terminal shows
// them, else in half blocks or a mosaic, and the terminal's keys as PC scancodes. At the end
// the terminal is set back as it was found, and the last screen's text rows stay on its normal
// screen.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/kit/device_loop.h"
#include "host/kit/presenter.h"
#include "host/kit/screen_title.h"
#include "host/terminal/cell_frame.h"
#include "host/terminal/indexed_picture.h"
#include "host/terminal/picture_protocol.h"
#include "host/terminal/screen_cells.h"
#include "host/terminal/terminal_answers.h"
#include "host/terminal/terminal_device.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/waiting_keys.h"
#include "host/text/terminal_codeset.h"

namespace kelto {

class TerminalPresenter final : public Presenter, private LoopDevice {
 public:
  explicit TerminalPresenter(const PresenterSetup& setup);
  ~TerminalPresenter() override;

  void Open() override;
  DeviceScreen start_screen() const override { return start_screen_; }
  void Run() override;
  void Stop() override;
  void Close() override;
  void EmergencyRestore() noexcept override;
  void Suspend() noexcept override;
  void Resume() noexcept override;
  void Ring() override;

  // The smallest terminal: 24 rows (a window of the text screen's 25 that follows the cursor),
  // 40 columns for the 40-column screen.
  static constexpr int kLeastColumns = 40;
  static constexpr int kLeastRows = 24;
  // The longest wait for the rest of an escape sequence (from its first byte) before an Esc
  // counts as the Esc key alone (the answers at start wait as terminal_answers.h says).
  static constexpr std::chrono::milliseconds kEscapeWait{50};
  // A paste whose end has not come a while after its last byte is over.
  static constexpr std::chrono::milliseconds kPasteWait{1000};
  // The most read from the terminal at a time, and kept while the answers are awaited at start.
  static constexpr size_t kReadLimit = 4096;
  static constexpr size_t kTypedAtStartLimit = 4096;

 private:
  using Clock = std::chrono::steady_clock;

  void AskTerminal();
  void AskRound(const std::string& queries, int answers_wanted);
  // Reads what the terminal has sent, as long as the keys held back leave room; false when the
  // terminal is gone.
  bool ReadKeys();
  // After keys were fed: a sequence begun among them counts as cut short a while from now.
  void NoteSequence(Clock::time_point now);
  void TerminalGone();
  // The terminal's title says where the screen stands in the file.
  void UpdateTitle();

  // The terminal in the device loop.
  bool HoldsKeys() const override { return !waiting_keys_.empty(); }
  bool Stale(Clock::time_point) override { return resized_ || redraw_.load(); }
  bool Present(Clock::time_point now, bool changed) override;
  void Bell() override;
  void Tend(Clock::time_point now) override;
  bool AddWaits(DeviceWaits& waits) override;
  void Woken(const DeviceWaits& waits) override;

  void PresentPicture(const TerminalSize& size, CellFrame& wanted, std::string& out);
  void PresentCursor(int first_row, std::string& out);
  PixelSize CellPixels(const TerminalSize& size) const;
  // Without pictures: whether mode 9 is shown exactly in half blocks, else in Braille dots, else
  // as a mosaic.
  bool ShowsHalfBlocks(const TerminalSize& size) const;
  bool ShowsBraille(const TerminalSize& size) const;
  // What is sent back on every way out: the keyboard protocol, the picture, the normal screen,
  // the cursor; `text` (the last screen's rows) is written on the normal screen before the
  // cursor comes back.
  std::string SetBackBytes(std::string_view text, bool cursor_style_changed) const;
  // What takes the terminal over: the alternate screen, bracketed paste, the keyboard protocol.
  std::string TakeOverBytes() const;

  const DisplayState& screen_;
  PresenterLink& link_;
  TerminalDevice terminal_;
  DeviceScreen start_screen_;
  TerminalAnswers answers_;
  TerminalCodeset codeset_;
  std::unique_ptr<PictureProtocol> picture_protocol_;  // null: the terminal shows none
  MosaicCells mosaic_;
  TerminalKeyDecoder keys_;
  WaitingKeys waiting_keys_;
  std::string typed_;  // keys that came with the answers at start
  // When the sequence the decoder keeps began, by its count of bytes, and when it counts as
  // cut short.
  uint64_t sequence_start_ = 0;
  Clock::time_point escape_deadline_;
  Clock::time_point paste_deadline_;
  FrameWriter writer_;
  TerminalSize shown_size_;
  bool picture_shown_ = false;
  IndexedPicture shown_picture_;
  CellFrame shown_picture_texts_;
  std::optional<bool> cursor_shown_;
  int cursor_style_ = -1;  // as last set, -1 before
  bool input_closed_ = false;
  bool resized_ = false;
  bool reading_ = true;
  bool escape_waits_ = false;
  bool paste_waits_ = false;
  // Where the descriptors are in the turn's waits.
  int resize_wait_ = -1;
  int terminal_wait_ = -1;

  DeviceLoop loop_;                  // rung by Ring and Stop
  int resize_fd_ = -1;               // a signalfd for SIGWINCH
  std::atomic<bool> redraw_{false};  // after a stop: everything is drawn anew
  bool opened_ = false;
  TitleWatch title_;
  bool title_pushed_ = false;  // the terminal's own title saved on its stack, to be set back
};

}  // namespace kelto
