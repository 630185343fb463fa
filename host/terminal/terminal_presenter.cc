#include "host/terminal/terminal_presenter.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "host/terminal/braille_cells.h"
#include "host/terminal/multiplexer.h"
#include "host/text/text_left_on_screen.h"

namespace kelto {
namespace {

constexpr char kClear[] = "\x1B[0m\x1B[H\x1B[2J";
// The alternate screen: neither pictures nor clears reach the terminal's scrollback, and what
// the normal screen shows comes back at the end.
constexpr char kAlternateScreen[] = "\x1B[?1049h";
constexpr char kNormalScreen[] = "\x1B[?1049l";
// XTWINOPS: the window title pushed on the terminal's stack of titles, and popped again.
constexpr char kPushTitle[] = "\x1B[22;2t";
constexpr char kPopTitle[] = "\x1B[23;2t";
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

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The screen's edge in mode 9: black to the terminal's edge, around a picture too.
Cell EdgeCell() {
  const uint32_t black = Packed(RgbOfColourValue(kDefaultPalette[kBackgroundColour]));
  return Cell::Text(U' ', black, black);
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
    : screen_(*setup.screen),
      link_(*setup.link),
      waiting_keys_(link_),
      loop_(screen_, {.last_picture_always = true}),
      title_(screen_, setup.shown) {}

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
  if (!answers_.answered) {
    terminal_.Close();
    throw PresenterError(
        "kelto: the terminal display is not used: the terminal answered none of its questions "
        "within " +
            std::to_string(kAnswerSilence.count()) + " ms",
        2, /*passed_over=*/true);
  }
  const Multiplexer multiplexer = FindMultiplexer(answers_, Variable("TMUX"), Variable("STY"));
  writer_.SetColourDepth(ChooseColourDepth({.term = Variable("TERM"),
                                            .colorterm = Variable("COLORTERM"),
                                            .keeps_direct = answers_.keeps_direct_colour,
                                            .tmux = multiplexer == Multiplexer::kTmux,
                                            .gnu_screen = multiplexer == Multiplexer::kGnuScreen}));
  picture_protocol_ = ChoosePictureProtocol(answers_);
  // A terminal that shows a mosaic from the start has its module loaded now, so that a missing
  // library refuses the display as it is chosen; any other only at the first mosaic it needs.
  if (!picture_protocol_ && !ShowsHalfBlocks(size) && !ShowsBraille(size)) {
    try {
      mosaic_.Load();
    } catch (const PresenterError&) {
      terminal_.Close();
      throw;
    }
  }
  terminal_.SetRestoreBytes(SetBackBytes("", /*cursor_style_changed=*/true));
  terminal_.Write(TakeOverBytes());

  // A resize is a signal; it is taken in the wait for keys. Blocked before the program's
  // threads start, so that it reaches none of them.
  sigset_t resize;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &resize, nullptr);
  resize_fd_ = signalfd(-1, &resize, SFD_CLOEXEC | SFD_NONBLOCK);
  opened_ = true;
}

std::string TerminalPresenter::TakeOverBytes() const {
  std::string bytes = kAlternateScreen;
  bytes += kBracketedPaste;
  // Kitty keeps the keyboard protocol's flags for each screen apart: pushed on this one.
  if (answers_.kitty_keyboard) bytes += kPushKeyboardFlags;
  return bytes;
}

void TerminalPresenter::AskTerminal() {
  AskRound(kTerminalQueries, 1);
  // Only where the first round was answered whole. Once the terminal has said who it is: a
  // multiplexer takes the kitty query for its window's title.
  if (answers_.device_attributes != 1) return;
  const bool inside_multiplexer =
      FindMultiplexer(answers_, Variable("TMUX"), Variable("STY")) != Multiplexer::kNone;
  const std::string further = PictureQueries(answers_, inside_multiplexer);
  if (!further.empty()) AskRound(further + kDeviceAttributesQuery, 2);
}

void TerminalPresenter::AskRound(const std::string& queries, int answers_wanted) {
  terminal_.Write(queries);
  const Clock::time_point asked = Clock::now();
  Clock::time_point deadline = asked + kAnswerSilence;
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
    // A terminal still answering, however slowly, is waited for, up to the time-out.
    deadline = std::min(Clock::now() + kAnswerSilence, asked + kAnswerTimeOut);
  }
}

void TerminalPresenter::Ring() {
  loop_.Ring();
}

void TerminalPresenter::Stop() {
  loop_.Stop();
}

void TerminalPresenter::NoteSequence(Clock::time_point now) {
  // A sequence is cut short a while after its first byte, not after its last: bytes that keep
  // coming do not keep the keys typed after them waiting.
  if (keys_.pending() && keys_.sequence_start() != sequence_start_) {
    sequence_start_ = keys_.sequence_start();
    escape_deadline_ = now + kEscapeWait;
  }
}

namespace {

// The keys decoded from a read. A paste goes on being read while the keys held back are at
// their limit, so that what comes after it (a break) is not held behind it: the text of the
// paste that finds no room is dropped. Whatever comes after the paste is kept.
class ReadStrokes final : public Keystrokes {
 public:
  ReadStrokes(const TerminalKeyDecoder& decoder, WaitingKeys& waiting)
      : decoder_(decoder), waiting_(waiting) {}
  void Stroke(std::span<const uint8_t> scancodes) override {
    if (decoder_.pasting() && waiting_.full() && !ActsInTheHook(scancodes)) return;
    waiting_.Stroke(scancodes);
  }

 private:
  const TerminalKeyDecoder& decoder_;
  WaitingKeys& waiting_;
};

}  // namespace

bool TerminalPresenter::ReadKeys() {
  std::string bytes;
  const bool open = terminal_.Read(bytes, kReadLimit);
  if (!bytes.empty()) {
    ReadStrokes strokes(keys_, waiting_keys_);
    keys_.Feed(bytes, strokes);
    const Clock::time_point now = Clock::now();
    NoteSequence(now);
    if (keys_.pasting()) paste_deadline_ = now + kPasteWait;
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
  loop_.Run(*this);
}

// The PC's speaker: the terminal's bell.
void TerminalPresenter::Bell() {
  terminal_.Write("\a");
}

void TerminalPresenter::UpdateTitle() {
  if (input_closed_ || !title_.Changed()) return;
  const std::string title = title_.Title();
  if (!title_pushed_ && title == ScreenTitle(0, std::nullopt)) return;  // nothing to say yet
  std::string bytes;
  if (!title_pushed_) {
    title_pushed_ = true;
    bytes += kPushTitle;
    terminal_.SetRestoreBytes(SetBackBytes("", /*cursor_style_changed=*/true));
  }
  bytes += "\x1B]2;" + codeset_.FromUtf8(title) + "\x1B\\";
  terminal_.Write(bytes);
}

void TerminalPresenter::Tend(Clock::time_point now) {
  UpdateTitle();
  // The keys held back go in as the PC takes them; while too many wait, the terminal is not
  // read, and its own queue keeps what comes: but for a paste, whose text beyond them is
  // dropped, so that the keys after it come at once.
  waiting_keys_.StrikeWaiting();
  const bool was_reading = reading_;
  reading_ = !input_closed_ && (!waiting_keys_.full() || keys_.pasting());
  // A sequence waits for its rest only while that can be read: the time-out begins again
  // once reading does. In a paste nothing waits for it.
  if (reading_ && !was_reading) {
    escape_deadline_ = now + kEscapeWait;
    paste_deadline_ = now + kPasteWait;
  }
  escape_waits_ = reading_ && keys_.pending() && !keys_.pasting();
  paste_waits_ = reading_ && keys_.pasting();
}

bool TerminalPresenter::AddWaits(DeviceWaits& waits) {
  if (escape_waits_) waits.Until(escape_deadline_);
  if (paste_waits_) waits.Until(paste_deadline_);
  resize_wait_ = waits.Add(resize_fd_, POLLIN);
  // A terminal that is not read still tells of its end (POLLHUP, POLLERR).
  terminal_wait_ = waits.Add(input_closed_ ? -1 : terminal_.descriptor(),
                             static_cast<short>(reading_ ? POLLIN : 0));
  return true;
}

void TerminalPresenter::Woken(const DeviceWaits& waits) {
  if ((waits.At(resize_wait_).revents & POLLIN) != 0) {
    signalfd_siginfo info;
    while (read(resize_fd_, &info, sizeof(info)) > 0) {
    }
    resized_ = true;
  }
  const short terminal = waits.At(terminal_wait_).revents;
  if ((terminal & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    TerminalGone();
  } else if ((terminal & POLLIN) != 0 && !ReadKeys()) {
    TerminalGone();
  }
  const Clock::time_point now = Clock::now();
  if (escape_waits_ && !input_closed_ && keys_.pending() && now >= escape_deadline_) {
    keys_.Flush(waiting_keys_);
  }
  // A paste whose end never came (a terminal that lost it): what follows is keys again.
  if (paste_waits_ && !input_closed_ && keys_.pasting() && now >= paste_deadline_) {
    keys_.Flush(waiting_keys_);
  }
}

bool TerminalPresenter::Present(Clock::time_point, bool) {
  resized_ = false;
  if (redraw_.exchange(false)) {
    // The terminal as after a resize: cleared, and nothing of it known.
    shown_size_ = {};
    cursor_shown_.reset();
    cursor_style_ = -1;
  }
  const TerminalSize size = terminal_.Size();
  if (size.columns <= 0 || size.rows <= 0) return false;
  // Room in front for the code that hides the cursor.
  constexpr size_t kBodyStart = sizeof kHideCursor - 1;
  std::string body(kBodyStart, '\0');
  if (size.columns != shown_size_.columns || size.rows != shown_size_.rows ||
      size.width_pixels != shown_size_.width_pixels ||
      size.height_pixels != shown_size_.height_pixels) {
    body += kClear;
    if (picture_shown_) body += picture_protocol_->TakeAway();
    picture_shown_ = false;
    writer_.Cleared(size.columns, size.rows);
  }
  shown_size_ = size;

  // In mode 9 the PC's screen is black to its edge.
  CellFrame wanted(size.columns, size.rows, screen_.mode == kTextMode ? Cell{} : EdgeCell());
  int first_row = 1;
  bool picture = false;
  if (screen_.mode == kTextMode) {
    first_row = FirstShownRow(screen_, size.rows);
    TextScreenCells(screen_, first_row, wanted);
  } else if (picture_protocol_) {
    picture = true;
    PresentPicture(size, wanted, body);
  } else if (ShowsHalfBlocks(size)) {
    // As near the 4:3 of the PC's display as the terminal's rows allow.
    const PixelSize cell = CellPixels(size);
    HalfBlockCells(screen_, wanted, HalfBlockRows(size.rows, cell.width, cell.height));
  } else if (ShowsBraille(size)) {
    // Every bit a dot of its own, where half blocks would lose some.
    BrailleCells(screen_, FirstShownRow(screen_, size.rows), wanted);
  } else {
    mosaic_.Draw(screen_, wanted);
  }
  if (!picture && picture_shown_) {
    body += picture_protocol_->TakeAway();
    picture_shown_ = false;
  }
  writer_.Write(wanted, body);

  // No cursor jumping about while the cells are drawn; said in front of them without a copy of
  // them, which for a whole frame is the largest string the program makes.
  if (body.size() > kBodyStart && cursor_shown_.value_or(true)) {
    body.replace(0, kBodyStart, kHideCursor);
    cursor_shown_ = false;
  } else {
    body.erase(0, kBodyStart);
  }
  PresentCursor(first_row, body);
  if (!body.empty()) terminal_.Write(body);
  return true;
}

bool TerminalPresenter::ShowsHalfBlocks(const TerminalSize& size) const {
  return size.columns >= kHalfBlockColumns && size.rows >= kHalfBlockRows &&
         codeset_.Has(U'\u2580') && codeset_.Has(U'\u2584') && codeset_.Has(U'\u2588');
}

bool TerminalPresenter::ShowsBraille(const TerminalSize& size) const {
  return codeset_.utf8() && size.columns >= kBrailleLeastColumns && size.rows >= kBrailleLeastRows;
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
  const PixelSize cell = CellPixels(size);
  const PixelSize room = picture_protocol_->Room(size.columns, size.rows, cell, answers_);
  const PixelSize pixels = LargestWithin(room);
  const int columns = (pixels.width + cell.width - 1) / cell.width;
  const int rows = (pixels.height + cell.height - 1) / cell.height;

  CellFrame texts(size.columns, size.rows, Cell::Keep());
  PictureTextCells(screen_, pixels.width, pixels.height, cell.width, cell.height, texts);
  IndexedPicture picture = ScaleCanvas(screen_, pixels);
  const uint8_t under_text = picture_protocol_->UnderText();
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
        if (shown.kind != Cell::Kind::kUnknown && shown != EdgeCell()) {
          under.At(column, row) = EdgeCell();
        }
      }
    }
    writer_.Write(under, out);
    writer_.MoveTo(0, 0, out);
    out += picture_protocol_->Picture(picture);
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
  if (title_pushed_) bytes += kPopTitle;
  if (picture_protocol_) bytes += picture_protocol_->TakeAway();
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

void TerminalPresenter::Suspend() noexcept {
  try {
    terminal_.Suspend();
  } catch (...) {  // a lock that cannot be had: the terminal as it is
  }
}

void TerminalPresenter::Resume() noexcept {
  try {
    terminal_.Resume(TakeOverBytes());
  } catch (...) {
  }
  redraw_.store(true);
  loop_.Ring();
}

}  // namespace kelto

extern "C" __attribute__((visibility("default"))) kelto::Presenter* KeltoCreatePresenter(
    const kelto::PresenterSetup* setup) {
  return new kelto::TerminalPresenter(*setup);
}
