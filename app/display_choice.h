// Which displays a run tries, in order, until one can be opened.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/surroundings.h"
#include "host/kit/displays.h"

namespace kelto {

// The one asked for, which must be built (else CommandLineError) and usable here (else
// StartRefused); else every display of the table that the surroundings show and that is built,
// in the table's order, which ends on one that always serves.
std::vector<const Display*> ChooseDisplays(const Options& options,
                                           const Surroundings& surroundings);

// For the default choice: the line that says why a display that would have been tried before
// the first one chosen is not used; nothing when none is passed over so.
std::optional<std::string> PassedOverLine(const Options& options, const Surroundings& surroundings);

}  // namespace kelto
