// For the line input's tests: the real display, keyboard and DOS console over in-memory
// state and standard streams, with program ends that throw instead of ending the process.
#pragma once

#include <memory>
#include <string>

#include "services/display/display_services.h"
#include "services/dos_console.h"
#include "services/keyboard/keyboard_services.h"
#include "services/program_ends.h"
#include "services/standard_streams.h"

namespace kelto::testing {

struct BrokeOff {};
struct EndedProgram {};

class ThrowingEnds final : public ProgramEnds {
 public:
  [[noreturn]] void BreakEnd() override { throw BrokeOff{}; }
  [[noreturn]] void EndProgram() override { throw EndedProgram{}; }
};

struct StreamSetup {
  std::string input;
  bool input_redirected = false;
  bool output_redirected = false;
};

// The start screen of the viewer: cleared, its first line printed, the cursor at row 2,
// column 1, where the prompt goes.
class TestConsole {
 public:
  explicit TestConsole(const StreamSetup& setup = {})
      : streams(setup.input, setup.input_redirected, setup.output_redirected),
        display(screen),
        keyboard(keyboard_state, streams, ends, [](int) { return false; }),
        console(streams, display, keyboard) {
    display.TakeOver(StartMode{}, setup.output_redirected ? &streams : nullptr);
    keyboard.SetInputRedirected(setup.input_redirected);
    display.ClearScreen(-1);
    display.LocateCursor(Int16(1), Int16(23));
    display.PrintText("Hit CTRL + C at any time to Quit!");
    streams_output_start = streams.output().size();
  }

  // Characters of a row as the grid holds them, columns first..last.
  std::string Row(int row, int first = 1, int last = 80) const {
    std::string text;
    for (int column = first; column <= last; ++column) {
      text.push_back(static_cast<char>(screen.text.Get(row, column).character));
    }
    return text;
  }
  // A row with its trailing blanks removed.
  std::string Shown(int row) const {
    std::string text = Row(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  std::pair<int, int> Cursor() const { return {screen.cursor_row, screen.cursor_column}; }
  uint32_t Beeps() const { return screen.beeps.load(); }
  // What reached standard output after the start line.
  std::string Output() const { return streams.output().substr(streams_output_start); }

  MemoryStandardStreams streams;
  DisplayState screen;
  DisplayServices display;
  KeyboardState keyboard_state;
  ThrowingEnds ends;
  KeyboardServices keyboard;
  DosConsole console;
  size_t streams_output_start = 0;
};

}  // namespace kelto::testing
