/*
 * Settles which displays a run tries, and what the user is told when TERM rules one out. A display
 * asked for is either returned alone or refused by an exception; otherwise the table is filtered
 * in its own order. PassedOverLine walks the same table with the same tests, so the two must
 * change together.
 */
#include "app/display_choice.h"

#include <string>

#include "app/dos_start.h"

namespace kelto {

std::vector<const Display*> ChooseDisplays(const Options& options,
                                           const Surroundings& surroundings) {
  if (options.display != nullptr) {
    // Whether it is built is asked first, so a missing module is reported even where TERM would
    // also rule the display out. Shows is not asked here.
    if (!surroundings.Built(*options.display)) {
      throw CommandLineError(
          "kelto: --display=" + std::string(options.display->name) +
          " is not available: " + std::string(surroundings.ModuleMissingReason()) +
          "; use --display=" + std::string(Displays().back().name));
    }
    if (const std::optional<std::string> line = surroundings.NotUsed(*options.display)) {
      throw StartRefused(*line);
    }
    return {options.display};
  }
  std::vector<const Display*> chosen;
  for (const Display& display : Displays()) {
    if (surroundings.Shows(display.need) && surroundings.Built(display)) chosen.push_back(&display);
  }
  return chosen;
}

std::optional<std::string> PassedOverLine(const Options& options,
                                          const Surroundings& surroundings) {
  if (options.display != nullptr) return std::nullopt;
  // Only one that would have been tried but for what TERM says.
  Surroundings any_term = surroundings;
  any_term.dumb_terminal = false;
  for (const Display& display : Displays()) {
    if (surroundings.Shows(display.need) && surroundings.Built(display)) return std::nullopt;
    // A display that the surroundings would not show under another TERM either is skipped without
    // a word.
    if (!any_term.Shows(display.need)) continue;
    if (std::optional<std::string> line = surroundings.NotUsed(display)) return line;
  }
  return std::nullopt;
}

}  // namespace kelto
