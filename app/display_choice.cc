#include "app/display_choice.h"

#include <string>

namespace kelto {

std::vector<const Display*> ChooseDisplays(const Options& options,
                                           const Surroundings& surroundings) {
  if (options.display != nullptr) {
    if (!surroundings.Built(*options.display)) {
      throw CommandLineError("kelto: --display=" + std::string(options.display->name) +
                             " is not available: its module is not installed beside the "
                             "program; use --display=" +
                             std::string(Displays().back().name));
    }
    return {options.display};
  }
  std::vector<const Display*> chosen;
  for (const Display& display : Displays()) {
    if (surroundings.Shows(display.need) && surroundings.Built(display)) chosen.push_back(&display);
  }
  return chosen;
}

}  // namespace kelto
