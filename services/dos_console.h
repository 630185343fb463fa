// The console as DOS offers it to the run time: direct output (the error reports, "*Break*",
// the exit prompt, the beep), flushing the type-ahead and one key without echo. Direct output
// goes to standard output; when that is the console, onto the screen at the cursor.
#pragma once

#include <string_view>

#include "services/display/display_services.h"
#include "services/keyboard/keyboard_services.h"
#include "services/standard_streams.h"

namespace kelto {

class DosConsole {
 public:
  DosConsole(StandardStreams& streams, DisplayServices& display, KeyboardServices& keyboard)
      : streams_(streams), display_(display), keyboard_(keyboard) {}

  void WriteDirect(std::string_view bytes) {
    if (streams_.OutputIsRedirected()) {
      streams_.WriteOutput(bytes);
    } else {
      display_.TeletypeWrite(bytes);
    }
  }
  void Beep() { WriteDirect("\a"); }
  void FlushTypeAhead() { keyboard_.FlushTypeAhead(); }
  // DOS input without echo: from standard input when that is redirected, else the keyboard.
  void WaitKeyWithoutEcho() {
    if (streams_.InputIsRedirected()) {
      (void)streams_.ReadInputByte();
      return;
    }
    streams_.FlushOutput();
    keyboard_.WaitForAnyKey();
  }
  void Flush() { streams_.FlushOutput(); }

 private:
  StandardStreams& streams_;
  DisplayServices& display_;
  KeyboardServices& keyboard_;
};

}  // namespace kelto
