#include "host/terminal/terminal_presenter.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "host/terminal/kitty_picture.h"
#include "host/terminal/sixel_picture.h"
#include "host/text/text_left_on_screen.h"

namespace kelto {
namespace {

constexpr char kClear[] = "\x1B[0m\x1B[H\x1B[2J";
// The alternate screen: neither pictures nor clears reach the terminal's scrollback, and what
// the normal screen shows comes back at the end.
constexpr char kAlternateScreen[] = "\x1B[?1049h";
constexpr char kNormalScreen[] = "\x1B[?1049l";
// The kitty keyboard protocol: keys told apart from their legacy forms (1). Not their event
// types: with those, Enter, Tab and Backspace send their plain byte for the release as well,
// and the release of the Enter that started the program would be a key of its own.
constexpr char kPushKeyboardFlags[] = "\x1B[>1u";
constexpr char kPopKeyboardFlags[] = "\x1B[<u";
constexpr char kHideCursor[] = "\x1B[?25l";
constexpr char kShowCursor[] = "\x1B[?25h";
// A paste comes between CSI 200 ~ and CSI 201 ~, so that it is typed as text.
constexpr char kBracketedPaste[] = "\x1B[?2004h";
constexpr char kNoBracketedPaste[] = "\x1B[?2004l";

// Inside tmux or GNU screen: they take an APC string for their window's title.
bool InsideMultiplexer() {
  const char* tmux = std::getenv("TMUX");
  const char* screen = std::getenv("STY");
  return (tmux != nullptr && *tmux != '\0') || (screen != nullptr && *screen != '\0');
}

// The cursor shape of the text screen as DECSCUSR: a blinking underline for the cursor of a
// line or two at the bottom of the cell, a blinking block for a larger one (the line editor's
// insert mode).
int CursorStyleOf(CursorShape shape) {
  return shape.end >= shape.start + 2 ? 1 : 3;
}

std::string CursorStyle(int style) {
  std::string sequence = "\x1B[";
  sequence += std::to_string(style);
  sequence += " q";
  return sequence;
}

}  // namespace

TerminalPresenter::TerminalPresenter(const PresenterSetup& setup)
    : screen_(*setup.screen), link_(*setup.link), waiting_keys_(link_) {}

TerminalPresenter::~TerminalPresenter() {
  Close();
}

void TerminalPresenter::Open() {
  terminal_.Open();
  const TerminalSize size = terminal_.Size();
  if (size.columns < kLeastColumns || size.rows < kLeastRows) {
    terminal_.Close();
    throw PresenterError("kelto: the terminal has " + std::to_string(size.columns) + " x " +
                             std::to_string(size.rows) + " cells; the PC screen needs at least " +
                             std::to_string(kLeastColumns) + " x " + std::to_string(kLeastRows),
                         2);
  }
  start_screen_.columns = size.columns >= 80 ? 80 : 40;
  start_screen_.rows = 25;
  // What the locale's codeset can show, and how the characters typed come.
  codeset_ = TerminalCodeset::OfLocale("");
  writer_.SetCodeset(&codeset_);
  mosaic_.SetCodeset(codeset_);
  keys_ = TerminalKeyDecoder(codeset_.input());

  AskTerminal();
  if (answers_.kitty_graphics) {
    picture_protocol_ = PictureProtocol::kKitty;
  } else if (answers_.sixel) {
    picture_protocol_ = PictureProtocol::kSixel;
  }
  // A terminal that shows a mosaic from the start has its module loaded now, so that a missing
  // library refuses the display as it is chosen; any other only at the first mosaic it needs.
  if (!picture_protocol_ && !ShowsHalfBlocks(size)) {
    try {
      mosaic_.Load();
    } catch (const PresenterError&) {
      terminal_.Close();
      throw;
    }
  }
  terminal_.SetRestoreBytes(SetBackBytes("", /*cursor_style_changed=*/true));
  std::string start = kAlternateScreen;
  start += kBracketedPaste;
  // Kitty keeps the keyboard protocol's flags for each screen apart: pushed on this one.
  if (answers_.kitty_keyboard) start += kPushKeyboardFlags;
  terminal_.Write(start);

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
  std::string queries = InsideMultiplexer() ? "" : kKittyGraphicsQuery;
  queries += kTerminalQueries;
  AskRound(queries.c_str(), 1);
  // Asked only where it means something: a terminal without sixels need not parse it.
  if (answers_.sixel && answers_.device_attributes == 1) AskRound(kSixelQueries, 2);
}

void TerminalPresenter::AskRound(const char* queries, int answers_wanted) {
  terminal_.Write(queries);
  const Clock::time_point deadline = Clock::now() + kAnswerWait;
  while (answers_.device_attributes < answers_wanted) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Keys typed meanwhile are kept for the program, up to a limit; the rest waits in the
    // terminal.
    if (typed_.size() >= kTypedAtStartLimit) break;
    if (left.count() <= 0 || !terminal_.WaitForInput(left)) break;
    const size_t before = typed_.size();
    const bool open = terminal_.Read(typed_, kTypedAtStartLimit - typed_.size());
    if (typed_.size() == before) break;
    TakeAnswers(typed_, answers_);
    if (!open) break;
  }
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

void TerminalPresenter::NoteSequence(Clock::time_point now) {
  // A sequence is cut short a while after its first byte, not after its last: bytes that keep
  // coming do not keep the keys typed after them waiting.
  if (keys_.pending() && keys_.sequence_start() != sequence_start_) {
    sequence_start_ = keys_.sequence_start();
    escape_deadline_ = now + kEscapeWait;
  }
}

bool TerminalPresenter::ReadKeys() {
  std::string bytes;
  const bool open = terminal_.Read(bytes, kReadLimit);
  if (!bytes.empty()) {
    keys_.Feed(bytes, waiting_keys_);
    NoteSequence(Clock::now());
  }
  return open;
}

void TerminalPresenter::TerminalGone() {
  // The terminal is gone: so is the PC's screen. The program ends as SIGHUP ends it, also
  // where that signal does not come (a shell that ignores it, nohup).
  input_closed_ = true;
  link_.EndAtOnce(128 + SIGHUP);
}

void TerminalPresenter::Run() {
  if (!typed_.empty()) {
    keys_.Feed(typed_, waiting_keys_);
    NoteSequence(Clock::now());
  }
  typed_ = std::string();
  bool resized = false;
  bool reading = true;
  for (;;) {
    const bool stopping = stopping_.load();
    const Clock::time_point now = Clock::now();
    if (TakeChange()) pacing_.Changed(now);
    // The PC's speaker: the terminal's bell, at most once a frame (the beeps of a paste that
    // passes the answer's limit are one sound).
    const uint32_t beeps = screen_.beeps.load(std::memory_order_relaxed);
    const bool bell_owed = beeps != beeps_;
    if (bell_owed && now >= next_bell_) {
      beeps_ = beeps;
      next_bell_ = now + kFrameInterval;
      terminal_.Write("\a");
    }
    if (stopping) {
      Present();
      return;
    }
    // After the change was taken: a wait that it finds began after what it shows was drawn.
    // While keys are held back for it, the program waits only for them, not for the user: it
    // is shown as while it draws, once a frame.
    const bool program_waits =
        screen_.program_waits.load(std::memory_order_acquire) && waiting_keys_.empty();
    if (resized || pacing_.Due(now, program_waits)) {
      Present();
      pacing_.Shown();
      resized = false;
    }

    // The keys held back go in as the PC takes them; while too many wait, the terminal is not
    // read, and its own queue keeps what comes.
    waiting_keys_.StrikeWaiting();
    const bool was_reading = reading;
    reading = !input_closed_ && !waiting_keys_.full();
    // A sequence waits for its rest only while that can be read: the time-out begins again
    // once reading does. In a paste nothing waits for it.
    if (reading && !was_reading) escape_deadline_ = now + kEscapeWait;
    const bool escape_waits = reading && keys_.pending() && !keys_.pasting();

    int timeout = -1;
    const auto wait_until = [&timeout, now](Clock::time_point moment) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - now).count();
      const int milliseconds = static_cast<int>(std::max<int64_t>(left, 0));
      timeout = timeout < 0 ? milliseconds : std::min(timeout, milliseconds);
    };
    if (escape_waits) wait_until(escape_deadline_);
    if (pacing_.pending()) wait_until(pacing_.due());
    if (bell_owed) wait_until(next_bell_);

    // A terminal that is not read still tells of its end (POLLHUP, POLLERR).
    pollfd fds[3] = {
        {wake_.fd(), POLLIN, 0},
        {resize_fd_, POLLIN, 0},
        {input_closed_ ? -1 : terminal_.descriptor(), static_cast<short>(reading ? POLLIN : 0), 0}};
    const int ready = poll(fds, 3, timeout);
    if (ready < 0 && errno != EINTR) return;
    if ((fds[0].revents & POLLIN) != 0) wake_.Take();
    if ((fds[1].revents & POLLIN) != 0) {
      signalfd_siginfo info;
      while (read(resize_fd_, &info, sizeof(info)) > 0) {
      }
      resized = true;
    }
    if ((fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      TerminalGone();
    } else if ((fds[2].revents & POLLIN) != 0 && !ReadKeys()) {
      TerminalGone();
    }
    if (escape_waits && !input_closed_ && keys_.pending() && Clock::now() >= escape_deadline_) {
      keys_.Flush(waiting_keys_);
    }
  }
}

void TerminalPresenter::Present() {
  const TerminalSize size = terminal_.Size();
  if (size.columns <= 0 || size.rows <= 0) return;
  std::string body;
  if (size.columns != shown_size_.columns || size.rows != shown_size_.rows ||
      size.width_pixels != shown_size_.width_pixels ||
      size.height_pixels != shown_size_.height_pixels) {
    body += kClear;
    if (picture_shown_ && picture_protocol_ == PictureProtocol::kKitty) {
      body += KittyDelete(kKittyImageId);
    }
    picture_shown_ = false;
    writer_.Cleared(size.columns, size.rows);
  }
  shown_size_ = size;

  CellFrame wanted(size.columns, size.rows);
  int first_row = 1;
  bool picture = false;
  if (screen_.mode == kTextMode) {
    first_row = FirstShownRow(screen_, size.rows);
    TextScreenCells(screen_, first_row, wanted);
  } else if (picture_protocol_) {
    picture = true;
    PresentPicture(size, wanted, body);
  } else if (ShowsHalfBlocks(size)) {
    HalfBlockCells(screen_, wanted);
  } else {
    mosaic_.Draw(screen_, wanted);
  }
  if (!picture && picture_shown_) {
    // A sixel picture goes with the cells written over it; a kitty one lies under them.
    if (picture_protocol_ == PictureProtocol::kKitty) body += KittyDelete(kKittyImageId);
    picture_shown_ = false;
  }
  writer_.Write(wanted, body);

  std::string out;
  if (!body.empty() && cursor_shown_.value_or(true)) {
    // No cursor jumping about while the cells are drawn.
    out += kHideCursor;
    cursor_shown_ = false;
  }
  out += body;
  PresentCursor(first_row, out);
  if (!out.empty()) terminal_.Write(out);
}

bool TerminalPresenter::ShowsHalfBlocks(const TerminalSize& size) const {
  return size.columns >= kHalfBlockColumns && size.rows >= kHalfBlockRows &&
         codeset_.Has(U'\u2580') && codeset_.Has(U'\u2584') && codeset_.Has(U'\u2588');
}

PixelSize TerminalPresenter::CellPixels(const TerminalSize& size) const {
  if (size.width_pixels >= size.columns && size.height_pixels >= size.rows) {
    return {size.width_pixels / size.columns, size.height_pixels / size.rows};
  }
  if (answers_.cell_width > 0 && answers_.cell_height > 0) {
    return {answers_.cell_width, answers_.cell_height};
  }
  if (answers_.area_width >= size.columns && answers_.area_height >= size.rows) {
    return {answers_.area_width / size.columns, answers_.area_height / size.rows};
  }
  return {10, 20};
}

// The picture from the top left, as large as the terminal's cells hold and its own limits
// allow, and the texts of mode 9 as characters over it. A new picture is sent only when it
// differs from the one shown.
void TerminalPresenter::PresentPicture(const TerminalSize& size, CellFrame& wanted,
                                       std::string& out) {
  const bool sixel = picture_protocol_ == PictureProtocol::kSixel;
  const PixelSize cell = CellPixels(size);
  int room_width = size.columns * cell.width;
  // A sixel picture moves the cursor to the row below it: that row is kept free, so that the
  // screen never scrolls.
  int room_height = (size.rows - (sixel ? 1 : 0)) * cell.height;
  if (sixel && answers_.sixel_max_width > 0 && answers_.sixel_max_height > 0) {
    room_width = std::min(room_width, answers_.sixel_max_width);
    room_height = std::min(room_height, answers_.sixel_max_height);
  }
  const PixelSize pixels = LargestPicture(room_width, room_height);
  const int columns = (pixels.width + cell.width - 1) / cell.width;
  const int rows = (pixels.height + cell.height - 1) / cell.height;

  CellFrame texts(size.columns, size.rows, Cell::Keep());
  PictureTextCells(screen_, pixels.width, pixels.height, cell.width, cell.height, texts);
  IndexedPicture picture = ScaleCanvas(screen_, pixels);
  // A sixel terminal draws a text over the picture: under the text's cells the picture is the
  // texts' paper. A kitty picture lies over the text: there it is clear.
  const uint8_t under_text = sixel ? kBackgroundColour : kClearPixel;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (texts.At(column, row).kind == Cell::Kind::kKeep) continue;
      picture.Fill(column * cell.width, row * cell.height, cell.width, cell.height, under_text);
    }
  }

  if (!picture_shown_ || picture != shown_picture_ || texts != shown_picture_texts_) {
    // What the cells under the picture hold goes first, so that no old text lies beneath it.
    CellFrame under(size.columns, size.rows, Cell::Keep());
    for (int row = 0; row < std::min(rows, size.rows); ++row) {
      for (int column = 0; column < std::min(columns, size.columns); ++column) {
        const Cell& shown = writer_.shown().At(column, row);
        if (shown.kind != Cell::Kind::kUnknown && shown != Cell{}) under.At(column, row) = Cell{};
      }
    }
    writer_.Write(under, out);
    writer_.MoveTo(0, 0, out);
    out += sixel ? SixelPicture(picture) : KittyPicture(picture, kKittyImageId);
    writer_.Overdrawn(0, 0, columns, rows);
    picture_shown_ = true;
    shown_picture_ = std::move(picture);
    shown_picture_texts_ = texts;
  }
  for (int row = 0; row < size.rows; ++row) {
    for (int column = 0; column < size.columns; ++column) {
      const Cell& text = texts.At(column, row);
      if (text.kind != Cell::Kind::kKeep) {
        wanted.At(column, row) = text;
      } else if (row < rows && column < columns) {
        wanted.At(column, row) = Cell::Keep();
      }
    }
  }
}

void TerminalPresenter::PresentCursor(int first_row, std::string& out) {
  const bool visible = screen_.mode == kTextMode && screen_.cursor_visible;
  if (!visible) {
    if (cursor_shown_.value_or(true)) out += kHideCursor;
    cursor_shown_ = false;
    return;
  }
  const int row = std::clamp<int>(screen_.cursor_row - (first_row - 1), 1,
                                  std::min<int>(screen_.rows, shown_size_.rows));
  const int column = std::clamp<int>(screen_.cursor_column, 1,
                                     std::min<int>(screen_.columns, shown_size_.columns));
  writer_.MoveTo(column - 1, row - 1, out);
  const int style = CursorStyleOf(screen_.cursor_shape);
  if (style != cursor_style_) {
    out += CursorStyle(style);
    cursor_style_ = style;
  }
  if (!cursor_shown_.value_or(false)) out += kShowCursor;
  cursor_shown_ = true;
}

std::string TerminalPresenter::SetBackBytes(std::string_view text,
                                            bool cursor_style_changed) const {
  std::string bytes;
  if (answers_.kitty_keyboard) bytes += kPopKeyboardFlags;
  if (picture_protocol_ == PictureProtocol::kKitty) bytes += KittyDelete(kKittyImageId);
  bytes += kNoBracketedPaste;
  bytes += "\x1B[0m";
  bytes += kNormalScreen;
  for (const char c : codeset_.FromUtf8(text)) {
    if (c == '\n') bytes += '\r';  // the terminal is still raw
    bytes += c;
  }
  // The cursor style found at start; where the terminal did not tell it, its own default, and
  // only when the style was changed.
  if (answers_.cursor_style) {
    bytes += CursorStyle(*answers_.cursor_style);
  } else if (cursor_style_changed) {
    bytes += CursorStyle(0);
  }
  bytes += kShowCursor;
  return bytes;
}

void TerminalPresenter::Close() {
  if (!opened_) return;
  opened_ = false;
  // What the last screen says stays readable above the shell's prompt: "End of File!!", a
  // report, the start screen's lines.
  const TextSnapshot& kept = screen_.text_before_restore;
  const std::string text = kept.rows > 0 ? TextRowsOf(kept) : TextRowsOnScreen(screen_);
  terminal_.Write(SetBackBytes(text, cursor_style_ >= 0));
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
