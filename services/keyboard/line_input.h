// InputLine: shows a prompt, reads one edited line and stores the converted item into its
// target only once the answer as a whole fits the format; otherwise "Redo from start".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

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

  // Characters that the next InputLine takes as keys typed ahead, before any from the keyboard
  // or from standard input: a name followed by CR is that name typed and Enter struck.
  void TypeAhead(std::string characters) { typed_ahead_ = std::move(characters); }

 private:
  DisplayServices& display_;
  KeyboardServices& keyboard_;
  DosConsole& console_;
  StandardStreams& streams_;
  ProgramEnds& ends_;
  std::string typed_ahead_;
};

}  // namespace kelto
