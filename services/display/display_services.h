// The display services: the five operations of the viewer, the console output step that the
// line input shares, the direct output of the error reports, and the start mode set back at
// the end. Every refused argument raises error 5 before anything shown changes.
#pragma once

#include <optional>
#include <string_view>

#include "services/display/display_state.h"
#include "services/display/pixel_write.h"
#include "services/display/screen_watcher.h"
#include "services/int16.h"
#include "services/standard_streams.h"

namespace kelto {

// Where console output goes. Routed output goes to standard output instead of the screen when
// that is redirected; the line editor's echo goes to the screen only.
enum class OutputRoute { kRouted, kScreen };

// Receives the routed console output as well: the printer echo, which decides itself whether
// it is on.
class ConsoleEcho {
 public:
  virtual ~ConsoleEcho() = default;
  virtual void Echo(std::string_view characters) = 0;
};

class DisplayServices {
 public:
  explicit DisplayServices(DisplayState& state) : state_(state) {}

  // Taken once at program start: the screen as found, and whether the texts of ConsoleWrite go
  // to standard output instead (null: they go to the screen).
  void TakeOver(const StartMode& start, StandardStreams* redirected_output);

  void ClearScreen(Int16 code);
  void LocateCursor(std::optional<Int16> row, std::optional<Int16> column);
  void PrintText(std::string_view text);
  void SetScreenMode(Int16 mode);
  // A page is 54,912 of these: one store into the canvas, nothing allocated, nothing presented.
  void SetPixel(Int16 x, Int16 y, Int16 colour) {
    if (state_.mode == kTextMode) RefuseArgument();
    if (DrawPixel(state_, x, y, colour)) Changed();
  }

  // The console's one character-output step: CR is a line end; every other code is drawn as
  // its character at the cursor, with the deferred wrap after the last column.
  void ConsoleWrite(std::string_view characters, OutputRoute route = OutputRoute::kRouted);
  // Column 1 of the next row, scrolling the text window at its bottom.
  void LineEnd(OutputRoute route = OutputRoute::kRouted);

  // DOS direct console output on the screen, as a teletype: CR, LF, BEL and backspace act,
  // other codes are drawn, and the last column wraps at once.
  void TeletypeWrite(std::string_view bytes);
  void Beep();

  // Writes the function-key line into the last row, or blanks it when the flag is off.
  void ShowFunctionKeyLine();
  void SetCursorVisible(bool visible, CursorShape shape = {});
  // Tells the watcher first, so that it sees the last screen of the run.
  void RestoreStartMode();

  // The program is about to wait for a key through ReadKey, and has got it.
  void KeyWaitBegins() {
    if (watcher_ != nullptr) watcher_->KeyWaitBegins(state_);
    state_.key_wait = ++key_waits_;
    Changed();
  }
  void KeyWaitEnds() {
    state_.key_wait = 0;
    Changed();
  }
  void set_watcher(ScreenWatcher* watcher) { watcher_ = watcher; }

  // The column the fit test counts from: that of standard output when texts go there.
  int OutputColumn() const;

  // How often the text window has scrolled, so that the line editor can follow its answer.
  uint32_t scroll_count() const { return scroll_count_; }

  DisplayState& state() { return state_; }
  void SetEcho(ConsoleEcho* echo) { echo_ = echo; }

 private:
  [[noreturn]] static void RefuseArgument();
  void Changed() { state_.MarkChanged(); }
  void PutCharacter(uint8_t code);
  void DrawCell(int row, int column);
  void BlankRows(int first_row, int last_row);
  void ScrollTextWindow();
  void ScrollWholeScreen();
  void SwitchToText(const StartMode& mode);
  void SwitchToGraphics();
  void RewriteLastRow();
  bool Routed(OutputRoute route) const {
    return route == OutputRoute::kRouted && redirected_output_ != nullptr;
  }

  DisplayState& state_;
  StandardStreams* redirected_output_ = nullptr;
  ScreenWatcher* watcher_ = nullptr;
  int output_column_ = 1;  // on standard output, when texts go there
  uint32_t scroll_count_ = 0;
  uint16_t key_waits_ = 0;
  ConsoleEcho* echo_ = nullptr;
};

}  // namespace kelto
