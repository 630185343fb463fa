#include "host/terminal/terminal_presenter.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kelto {
namespace {

using Clock = std::chrono::steady_clock;

// The smallest terminal that holds the PC's 40-column text screen.
constexpr int kLeastColumns = 40;
constexpr int kLeastRows = 25;

constexpr char kClear[] = "\x1B[0m\x1B[H\x1B[2J";
constexpr char kDeletePictures[] = "\x1B_Ga=d,q=2\x1B\\";
// The kitty keyboard protocol: keys told apart from their legacy forms (1), with presses,
// repeats and releases (2).
constexpr char kPushKeyboardFlags[] = "\x1B[>3u";
constexpr char kPopKeyboardFlags[] = "\x1B[<u";
constexpr char kCommonRestore[] = "\x1B[0m\x1B[0 q\x1B[?25h";

// The cursor shape of the text screen as DECSCUSR: a blinking underline for the cursor of a
// line or two at the bottom of the cell, a blinking block for a larger one (the line editor's
// insert mode).
int CursorStyleOf(CursorShape shape) {
  return shape.end >= shape.start + 2 ? 1 : 3;
}

bool Blank(uint8_t code) {
  return code == ' ' || code == 0x00 || code == 0xFF;
}

std::string CursorTo(int row, int column) {
  return "\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

TerminalPresenter::TerminalPresenter(const PresenterSetup& setup)
    : screen_(*setup.screen), link_(*setup.link) {}

TerminalPresenter::~TerminalPresenter() {
  Close();
}

void TerminalPresenter::Open() {
  terminal_.Open();
  const TerminalSize size = terminal_.Size();
  if (size.columns < kLeastColumns || size.rows < kLeastRows) {
    terminal_.Close();
    throw PresenterError("kelto: the terminal has " + std::to_string(size.columns) + " x " +
                             std::to_string(size.rows) +
                             " cells; the PC screen needs at least 40 x 25",
                         2);
  }
  start_screen_.columns = size.columns >= 80 ? 80 : 40;
  start_screen_.rows = 25;

  AskTerminal();
  if (answers_.kitty_graphics) {
    picture_protocol_ = PictureProtocol::kKitty;
  } else if (answers_.sixel) {
    picture_protocol_ = PictureProtocol::kSixel;
  }
  if (picture_protocol_) picture_ = std::make_unique<PixelPicture>(*picture_protocol_);
  std::string restore = kCommonRestore;
  if (answers_.kitty_keyboard) {
    terminal_.Write(kPushKeyboardFlags);
    restore += kPopKeyboardFlags;
  }
  if (picture_protocol_ == PictureProtocol::kKitty) restore += kDeletePictures;
  restore += "\r\n";
  terminal_.SetRestoreBytes(restore);

  // A resize is a signal; it is taken in the wait for keys. Blocked before the program's
  // threads start, so that it reaches none of them.
  sigset_t resize;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &resize, nullptr);
  resize_fd_ = signalfd(-1, &resize, SFD_CLOEXEC | SFD_NONBLOCK);
  opened_ = true;
}

void TerminalPresenter::AskTerminal() {
  terminal_.Write(kTerminalQueries);
  const Clock::time_point deadline = Clock::now() + kAnswerWait;
  std::string bytes;
  while (!answers_.device_attributes) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !terminal_.WaitForInput(left)) break;
    const std::string more = terminal_.ReadAvailable();
    if (more.empty()) break;
    bytes += more;
    TakeAnswers(bytes, answers_);
  }
  typed_ = bytes;
}

bool TerminalPresenter::TakeChange() {
  return screen_.changed.exchange(false, std::memory_order_acquire);
}

void TerminalPresenter::Ring() {
  wake_.Ring();
}

void TerminalPresenter::Stop() {
  stopping_.store(true);
  wake_.Ring();
}

void TerminalPresenter::Strike(const std::vector<uint8_t>& scancodes) {
  for (const uint8_t byte : scancodes) link_.StrikeKey(byte);
}

void TerminalPresenter::Run() {
  if (!typed_.empty()) Strike(keys_.Feed(typed_));
  typed_.clear();
  bool frame_wanted = true;
  Clock::time_point next_frame = Clock::now();
  Clock::time_point escape_deadline = Clock::now();
  for (;;) {
    const bool stopping = stopping_.load();
    if (TakeChange()) frame_wanted = true;
    const uint32_t beeps = screen_.beeps.load(std::memory_order_relaxed);
    if (beeps != beeps_) {
      beeps_ = beeps;
      terminal_.Write("\a");  // the PC's speaker: the terminal's bell
    }
    if (stopping) {
      Present();
      return;
    }
    Clock::time_point now = Clock::now();
    if (frame_wanted && now >= next_frame) {
      Present();
      frame_wanted = false;
      next_frame = now + kFrameInterval;
    }

    int timeout = -1;
    const auto wait_until = [&timeout, now](Clock::time_point moment) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - now).count();
      const int milliseconds = static_cast<int>(std::max<int64_t>(left, 0));
      timeout = timeout < 0 ? milliseconds : std::min(timeout, milliseconds);
    };
    if (keys_.pending()) wait_until(escape_deadline);
    if (frame_wanted) wait_until(next_frame);

    pollfd fds[3] = {{wake_.fd(), POLLIN, 0},
                     {resize_fd_, POLLIN, 0},
                     {input_closed_ ? -1 : terminal_.descriptor(), POLLIN, 0}};
    const int ready = poll(fds, 3, timeout);
    if (ready < 0 && errno != EINTR) return;
    if ((fds[0].revents & POLLIN) != 0) wake_.Take();
    if ((fds[1].revents & POLLIN) != 0) {
      signalfd_siginfo info;
      while (read(resize_fd_, &info, sizeof(info)) > 0) {
      }
      frame_wanted = true;
    }
    if ((fds[2].revents & POLLIN) != 0) {
      const std::string bytes = terminal_.ReadAvailable();
      if (!bytes.empty()) {
        Strike(keys_.Feed(bytes));
        escape_deadline = Clock::now() + kEscapeWait;
      }
    }
    if ((fds[2].revents & (POLLHUP | POLLERR)) != 0 && (fds[2].revents & POLLIN) == 0) {
      // The terminal is gone: so is the PC's screen.
      input_closed_ = true;
      link_.EndAtOnce(128 + SIGHUP);
    }
    if (keys_.pending() && Clock::now() >= escape_deadline) Strike(keys_.Flush());
  }
}

void TerminalPresenter::Present() {
  const TerminalSize size = terminal_.Size();
  if (size.columns <= 0 || size.rows <= 0) return;
  std::string body;
  if (size.columns != shown_size_.columns || size.rows != shown_size_.rows) {
    body += kClear;
    if (picture_shown_ && picture_protocol_ == PictureProtocol::kKitty) body += kDeletePictures;
    picture_shown_ = false;
    writer_.Cleared(size.columns, size.rows);
  }
  shown_size_ = size;

  CellFrame wanted(size.columns, size.rows);
  bool picture = false;
  if (screen_.mode == kTextMode) {
    TextScreenCells(screen_, wanted);
  } else if (size.columns >= kHalfBlockColumns && size.rows >= kHalfBlockRows) {
    HalfBlockCells(screen_, wanted);
  } else if (picture_ != nullptr) {
    picture = true;
    PresentCanvasPicture(size, body);
  } else {
    mosaic_.Draw(screen_, wanted);
  }
  if (picture) {
    for (int row = 0; row < size.rows; ++row) {
      for (int column = 0; column < size.columns; ++column) {
        if (writer_.shown().At(column, row).kind == Cell::Kind::kUnknown) {
          wanted.At(column, row) = Cell::Keep();
        }
      }
    }
  } else if (picture_shown_) {
    if (picture_protocol_ == PictureProtocol::kKitty) body += kDeletePictures;
    picture_shown_ = false;
  }
  writer_.Write(wanted, body);

  std::string out;
  if (!body.empty() && cursor_shown_.value_or(true)) {
    // No cursor jumping about while the cells are drawn.
    out += "\x1B[?25l";
    cursor_shown_ = false;
  }
  out += body;
  PresentCursor(out);
  if (!out.empty()) terminal_.Write(out);
}

void TerminalPresenter::PresentCanvasPicture(const TerminalSize& size, std::string& out) {
  int cell_width = answers_.cell_width;
  int cell_height = answers_.cell_height;
  if (size.width_pixels > 0 && size.height_pixels > 0) {
    cell_width = size.width_pixels / size.columns;
    cell_height = size.height_pixels / size.rows;
  }
  if (cell_width <= 0 || cell_height <= 0) {
    cell_width = 10;
    cell_height = 20;
  }
  // A row is kept free below the picture, so that a sixel picture never scrolls the screen.
  const PictureCells cells = FitPicture(size.columns, size.rows - 1, cell_width, cell_height);
  ScreenImage image = RenderScreen(screen_);
  if (picture_shown_ && image.pixels == shown_picture_.pixels) return;
  writer_.MoveTo(0, 0, out);
  if (picture_shown_ && picture_protocol_ == PictureProtocol::kKitty) out += kDeletePictures;
  out += picture_->Encode(image, cells.columns, cells.rows, cell_width, cell_height);
  writer_.Overdrawn(0, 0, cells.columns, cells.rows);
  picture_shown_ = true;
  shown_picture_ = std::move(image);
}

void TerminalPresenter::PresentCursor(std::string& out) {
  const bool visible = screen_.mode == kTextMode && screen_.cursor_visible;
  if (!visible) {
    if (cursor_shown_.value_or(true)) out += "\x1B[?25l";
    cursor_shown_ = false;
    return;
  }
  const int row =
      std::clamp<int>(screen_.cursor_row, 1, std::min<int>(screen_.rows, shown_size_.rows));
  const int column = std::clamp<int>(screen_.cursor_column, 1,
                                     std::min<int>(screen_.columns, shown_size_.columns));
  writer_.MoveTo(column - 1, row - 1, out);
  const int style = CursorStyleOf(screen_.cursor_shape);
  if (style != cursor_style_) {
    out += "\x1B[" + std::to_string(style) + " q";
    cursor_style_ = style;
  }
  if (!cursor_shown_.value_or(false)) out += "\x1B[?25h";
  cursor_shown_ = true;
}

// What stays on a text screen stays on the terminal above the shell's prompt: the cursor goes
// below the last row used, and the rest of the terminal is cleared. A picture of mode 9 is no
// text, and goes.
std::string TerminalPresenter::ClosingBytes() const {
  std::string bytes;
  if (answers_.kitty_keyboard) bytes += kPopKeyboardFlags;
  if (picture_shown_ && picture_protocol_ == PictureProtocol::kKitty) bytes += kDeletePictures;
  bytes += "\x1B[0m";
  const int terminal_rows = std::max(shown_size_.rows, 1);
  int row = 1;
  if (screen_.mode == kTextMode) {
    int last_used = 0;
    for (int r = 1; r <= std::min<int>(screen_.rows, terminal_rows); ++r) {
      for (int c = 1; c <= screen_.columns; ++c) {
        if (!Blank(screen_.text.Get(r, c).character)) last_used = r;
      }
    }
    const int cursor_row = screen_.cursor_row + (screen_.cursor_column > 1 ? 1 : 0);
    row = std::max(last_used + 1, cursor_row);
  }
  if (row > terminal_rows) {
    bytes += CursorTo(terminal_rows, 1) + "\r\n";
  } else {
    bytes += CursorTo(row, 1);
  }
  bytes += "\x1B[J";
  bytes += kCommonRestore;
  return bytes;
}

void TerminalPresenter::Close() {
  if (!opened_) return;
  opened_ = false;
  terminal_.Write(ClosingBytes());
  terminal_.SetRestoreBytes("");
  terminal_.Close();
  if (resize_fd_ >= 0) close(resize_fd_);
  resize_fd_ = -1;
}

void TerminalPresenter::EmergencyRestore() noexcept {
  TerminalDevice::EmergencyRestore();
}

}  // namespace kelto

extern "C" __attribute__((visibility("default"))) kelto::Presenter* KeltoCreatePresenter(
    const kelto::PresenterSetup* setup) {
  return new kelto::TerminalPresenter(*setup);
}
