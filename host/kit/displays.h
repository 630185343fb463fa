// The table of displays: every way the PC's screen can be shown, one record a display. The
// command line, the default choice, the usage text, the opening of a presenter and the build of
// the presenter modules all read it; nothing else names a display.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kelto {

// What the surroundings must show for a display to be tried when none was asked for.
enum class DisplayNeed {
  kGraphicalDisplay,     // DISPLAY or WAYLAND_DISPLAY is set
  kControllingTerminal,  // /dev/tty can be opened, and TERM does not say it shows text alone
                         // ("dumb"); a dumb one passes the display over with a line saying
                         // so, and refuses it when asked for
  kNothing,              // always there, even for a script
};

// What it means when a display that was not asked for cannot be opened. One that was asked
// for is always refused; one whose module lacks a library is always passed over.
enum class OpenFailure {
  kPassedOver,  // the next display of the choice is tried
  kRefused,     // the program does not start: the user is where that display is
};

// What stays on the terminal that started the program once the display is gone.
enum class LeftOnTerminal {
  kWhatThePresenterLeaves,  // nothing more than the presenter itself writes
  kTextScreenRows,          // the text screen's rows, written to standard output when it is a
                            // terminal, as the PC's screen would keep them above the prompt
};

struct Display {
  std::string_view name;  // as --display=NAME takes it; the module is kelto-NAME.so
  bool has_module;        // shown by a presenter module, built from the folder host/NAME
  DisplayNeed need;
  OpenFailure open_failure;
  LeftOnTerminal left_on_terminal;
  std::string_view usage;  // its line in --help
};

// Every display, in the order of the default choice.
std::span<const Display> Displays();

// The display named `name` exactly; nullptr when there is none.
const Display* FindDisplay(std::string_view name);

// "window, terminal, none": the names, as an error message lists them.
std::string DisplayNames();

}  // namespace kelto
