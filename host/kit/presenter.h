// A presenter is the PC's screen and keyboard on this host: it shows the display state and turns
// the host's key events into PC scancode bytes. It decides nothing that the program's rules
// decide. It runs on the device thread (the process's main thread, because SDL wants its events
// and window there) while the program runs on a thread of its own.
//
// The window and the terminal presenters are modules loaded at run time, so that a run that
// needs neither never pays for their libraries. A module exports one C function, named by
// kPresenterFactoryName, of the type PresenterFactory.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "services/display/display_state.h"
#include "services/files/shown_bytes.h"

namespace kelto {

// What the program offers a presenter. Called from the device thread.
class PresenterLink {
 public:
  virtual ~PresenterLink() = default;
  // One byte at the keyboard's data port: one keyboard interrupt, run through the keyboard hook.
  virtual void StrikeKey(uint8_t scancode) = 0;
  // The bytes of whole keys (each its press and release with the shift keys around them), one
  // after the other with no other key's bytes between them.
  virtual void StrikeKeys(std::span<const uint8_t> scancodes) = 0;
  // For a presenter that holds keys back rather than lose them: how many more keys the PC can
  // take now. When none, the presenter's Ring comes once it can take some.
  virtual int KeyRoom() = 0;
  // How often the program has emptied its type-ahead so far: the keys held back when it grows
  // were typed ahead too, and go with it.
  virtual uint32_t TypeAheadFlushes() = 0;
  // The device is gone (the window was closed, the display connection lost): the program ends
  // at once and cleanly, as SIGTERM ends it, and the process then exits with `exit_code`.
  virtual void EndAtOnce(int exit_code) = 0;
};

// The text screen that the device has at start, which becomes the program's start mode.
struct DeviceScreen {
  uint8_t columns = 80;
  uint8_t rows = 25;
};

// A device that cannot be had; the program does not start. The message is the whole line for
// standard error. `passed_over`: what the display needs is not there (a terminal that answers
// nothing), so the default choice passes over it with that line, even where a failure to open
// refuses the start.
class PresenterError : public std::runtime_error {
 public:
  PresenterError(const std::string& message, int exit_code, bool passed_over = false)
      : std::runtime_error(message), exit_code_(exit_code), passed_over_(passed_over) {}
  int exit_code() const { return exit_code_; }
  bool passed_over() const { return passed_over_; }

 private:
  int exit_code_;
  bool passed_over_;
};

class Presenter : public ScreenBell {
 public:
  // Ring() (from ScreenBell) comes from the program thread whenever the screen changed after the
  // presenter took the last change, at every beep, and when the PC can take keys again that
  // the presenter holds back: it wakes Run, which must not sleep through it.

  // Takes the device (opens the window, puts the terminal into raw mode) on the device thread,
  // before the program starts. Throws PresenterError when it cannot.
  virtual void Open() = 0;
  // Open as the program calls it: nothing thrown in the module crosses into the program, whose
  // C++ run time is a copy of its own. Defined here, so that each module holds its own copy.
  virtual bool TryOpen(std::string* message, int* exit_code, bool* passed_over) noexcept {
    try {
      Open();
      return true;
    } catch (const PresenterError& error) {
      *message = error.what();
      *exit_code = error.exit_code();
      *passed_over = error.passed_over();
    } catch (const std::exception& error) {
      *message = std::string("kelto: the display cannot be opened: ") + error.what();
      *exit_code = 1;
    } catch (...) {
      *message = "kelto: the display cannot be opened";
      *exit_code = 1;
    }
    return false;
  }
  virtual DeviceScreen start_screen() const = 0;
  // Run, Stop and Close throw nothing.
  // Shows the screen and feeds the keys, between Open and Close, until Stop.
  virtual void Run() = 0;
  // From any thread: the program has ended; Run returns soon after, having shown the last screen.
  virtual void Stop() = 0;
  // Gives the device back as it was found (closes the window, sets the terminal back). On the
  // device thread, after Run.
  virtual void Close() = 0;
  // May run in a signal handler: sets the device back when the process is about to be ended
  // without Close. Only async-signal-safe calls.
  virtual void EmergencyRestore() noexcept {}
};

// What a module is given. The screen and the bytes shown are written by the program thread and
// only read here.
struct PresenterSetup {
  const DisplayState* screen = nullptr;
  PresenterLink* link = nullptr;
  // The file's bytes that the last read gave, for the title (host/kit/screen_title.h); null for
  // none.
  const ShownBytesRecord* shown = nullptr;
};

using PresenterFactory = Presenter* (*)(const PresenterSetup* setup);
inline constexpr const char* kPresenterFactoryName = "KeltoCreatePresenter";

}  // namespace kelto
