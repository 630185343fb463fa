// Screenshots written through the PNG module, which is loaded here, once.
#pragma once

#include <filesystem>
#include <functional>

#include "services/display/display_state.h"

namespace kelto {

// Writes the screen as a PNG file at the path; throws std::runtime_error, naming the file and
// the cause, when it cannot.
using ScreenPngWriter = std::function<void(const std::filesystem::path&, const DisplayState&)>;

// The writer of the PNG module beside the program; an empty one when the module is not
// installed. Throws std::runtime_error with the reason when it is there but cannot be loaded.
ScreenPngWriter LoadScreenPngWriter();

}  // namespace kelto
