// InputLine: shows a prompt, reads one edited line and stores the converted item into its
// target only once the answer as a whole fits the format; otherwise "Redo from start".
#pragma once

#include <cstdint>
#include <span>

#include "services/display/display_services.h"
#include "services/dos_console.h"
#include "services/keyboard/keyboard_services.h"
#include "services/program_ends.h"
#include "services/standard_streams.h"
#include "services/values.h"

namespace kelto {

class LineInput {
 public:
  LineInput(DisplayServices& display, KeyboardServices& keyboard, DosConsole& console,
            StandardStreams& streams, ProgramEnds& ends)
      : display_(display), keyboard_(keyboard), console_(console), streams_(streams), ends_(ends) {}

  void InputLine(const CountedString& prompt, std::span<const uint8_t> format,
                 CountedString& target);

 private:
  DisplayServices& display_;
  KeyboardServices& keyboard_;
  DosConsole& console_;
  StandardStreams& streams_;
  ProgramEnds& ends_;
};

}  // namespace kelto
