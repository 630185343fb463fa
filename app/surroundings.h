// What the surroundings show of the displays that can run: the environment, the controlling
// terminal, and the modules installed beside the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/kit/displays.h"

namespace kelto {

struct Surroundings {
  bool graphical_display = false;     // DISPLAY or WAYLAND_DISPLAY is set
  bool controlling_terminal = false;  // /dev/tty can be opened
  bool scripted = false;              // standard input and output both carry data
  bool dumb_terminal = false;         // TERM=dumb: a terminal of text alone
  // The displays whose module is installed beside the program and can be loaded.
  std::vector<std::string_view> built;
  // The modules are installed, but the program that loads them is not.
  bool modules_unreachable = false;

  // Whether a display that needs `need` can run here. A script uses nothing of a console.
  bool Shows(DisplayNeed need) const;
  // Whether the display can be had: one without a module always can.
  bool Built(const Display& display) const;
  // Why a display cannot be used here though it could be reached, as a line for standard
  // error; nothing when it can.
  std::optional<std::string> NotUsed(const Display& display) const;
  // Why a display with a module cannot be had: its module, or the program that loads it, is
  // not installed.
  std::string_view ModuleMissingReason() const;
};

// Whether TERM says the terminal shows text alone.
bool TermIsDumb();

// The environment and the controlling terminal; the modules are for the caller to look for. A
// script reads as scripted alone. With `input_is_data` (FILE "-"), standard input carries the
// file, not the keys, and no run is a script.
Surroundings ReadSurroundings(bool input_is_data = false);

}  // namespace kelto
