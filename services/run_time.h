// The run time: every service of the program over one display state, one keyboard state, the
// open files and the error state, and the program's life from Startup to its exit code.
#pragma once

#include <functional>
#include <memory>

#include "services/display/display_services.h"
#include "services/dos_console.h"
#include "services/errors/program_life.h"
#include "services/errors/startup_facts.h"
#include "services/files/file_services.h"
#include "services/keyboard/keyboard_services.h"
#include "services/keyboard/line_input.h"
#include "services/keyboard/printer_echo.h"
#include "services/machine.h"
#include "services/services.h"
#include "services/standard_streams.h"

namespace kelto {

class RunTime final : public Services {
 public:
  explicit RunTime(const Machine& machine);

  // Starts up, runs the main flow and returns the exit code of whichever end it came to; after
  // an end forced by a signal, 128 + its number.
  int Run(const StartupFacts& facts, const std::function<void()>& main_flow);

  // Display.
  void ClearScreen(Int16 code) override { display_.ClearScreen(code); }
  void LocateCursor(std::optional<Int16> row, std::optional<Int16> column) override {
    display_.LocateCursor(row, column);
  }
  void PrintText(const CountedString& text) override { display_.PrintText(text); }
  void SetScreenMode(Int16 mode) override { display_.SetScreenMode(mode); }

  // Keyboard.
  CountedString ReadKey(Int16 count, Int16 file) override {
    display_.KeyWaitBegins();
    // Also when the wait ends the program: its end is not a wait for this key any more.
    struct WaitEnds {
      DisplayServices& display;
      ~WaitEnds() { display.KeyWaitEnds(); }
    } wait_ends{display_};
    return keyboard_.ReadKey(count, file);
  }

  // Files.
  void OpenFile(const CountedString& name, Int16 file_number, Int16 record_length,
                Int16 mode_word) override {
    files_.OpenFile(name, file_number, record_length, mode_word);
  }
  void ReadAt(Int16 file_number, int32_t position, CountedString& target, Int16 size) override {
    files_.ReadAt(file_number, position, target, size);
  }
  void CloseAllFiles(std::span<const Int16> file_numbers) override {
    files_.CloseAllFiles(file_numbers);
  }

  // Errors and the end.
  void ArmErrorTrap(Handler handler) override { life_.ArmErrorTrap(std::move(handler)); }
  [[noreturn]] void EndProgram() override { life_.EndProgram(); }

  void InputLine(const CountedString& prompt, std::span<const uint8_t> format,
                 CountedString& target) override {
    line_input_.InputLine(prompt, format, target);
  }

  const FloatingPoint& Arithmetic() const override { return *arithmetic_; }

  DisplayState& display_state() { return display_state_; }
  // Where the printer echo goes instead of the first parallel printer: a device, or a file that
  // is made when missing.
  void SetPrinter(std::filesystem::path printer) {
    printer_.SetPrinter(std::move(printer), MissingPrinter::kIsMade);
  }
  // Told of every key wait and of the last screen; null for none.
  void set_screen_watcher(ScreenWatcher* watcher) { display_.set_watcher(watcher); }
  KeyboardState& keyboard_state() { return keyboard_state_; }
  KeyboardServices& keyboard() { return keyboard_; }
  ErrorState& error_state() { return error_state_; }
  FileServices& files() { return files_; }
  // The last failure of a file or of the printer, with what the host said of it.
  const std::optional<HostFailure>& last_host_failure() const { return last_host_failure_; }
  LineInput& line_input() { return line_input_; }
  ProgramLife& life() { return life_; }

 protected:
  void FullStatementCheck(CodeLocation where) override {
    life_.NoteStep(where);
    keyboard_.StatementCheck();
  }
  void FullSetPixel(Int16 x, Int16 y, Int16 colour) override { display_.SetPixel(x, y, colour); }

 private:
  StandardStreams& streams_;
  DisplayState display_state_;
  KeyboardState keyboard_state_;
  ErrorState error_state_;
  DisplayServices display_;
  FileServices files_;
  ProgramLife life_;
  KeyboardServices keyboard_;
  DosConsole console_;
  LineInput line_input_;
  PrinterEcho printer_;
  std::optional<HostFailure> last_host_failure_;
  std::unique_ptr<FloatingPoint> arithmetic_;
};

}  // namespace kelto
