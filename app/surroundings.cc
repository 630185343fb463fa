/*
 * Finds out what the process has around it and answers which displays that allows.
 * ReadSurroundings fills in the script, graphical and terminal flags and leaves the remaining
 * fields at their defaults; the methods only read the fields.
 */
#include "app/surroundings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "host/posix/process_standard_streams.h"

namespace kelto {
namespace {

// A variable set to nothing counts as unset, so an empty DISPLAY shows no graphical display.
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool Surroundings::Shows(DisplayNeed need) const {
  switch (need) {
    case DisplayNeed::kGraphicalDisplay:
      return !scripted && graphical_display;
    case DisplayNeed::kControllingTerminal:
      return !scripted && controlling_terminal && !dumb_terminal;
    case DisplayNeed::kNothing:
      break;
  }
  // Reached for kNothing, so such a display can run in a script too.
  return true;
}

bool Surroundings::Built(const Display& display) const {
  return !display.has_module || std::ranges::find(built, display.name) != built.end();
}

std::optional<std::string> Surroundings::NotUsed(const Display& display) const {
  if (display.need == DisplayNeed::kControllingTerminal && dumb_terminal) {
    return "kelto: the " + std::string(display.name) +
           " display is not used: TERM=dumb (a terminal of text alone)";
  }
  return std::nullopt;
}

std::string_view Surroundings::ModuleMissingReason() const {
  return modules_unreachable ? "the program that loads its module is not installed beside it"
                             : "its module is not installed beside the program";
}

bool TermIsDumb() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

Surroundings ReadSurroundings(bool input_is_data) {
  Surroundings surroundings;
  // Both ends must carry data: with only the output redirected the run is no script, and the
  // displays are still looked for.
  surroundings.scripted = !input_is_data && CarriesData(0) && CarriesData(1);
  if (surroundings.scripted) return surroundings;  // nothing else decides then
  surroundings.graphical_display = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
  // Opening is the test, since /dev/tty can exist as a name while the process has no controlling
  // terminal.
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  surroundings.controlling_terminal = terminal >= 0;
  if (terminal >= 0) close(terminal);
  return surroundings;
}

}  // namespace kelto
