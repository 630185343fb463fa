// The screen as a PNG file of 640 × 350 pixels, as the display shows it: its colour numbers
// with the colours they stand for, in the fewest bits a pixel that hold the colours it shows.
#pragma once

#include <filesystem>

#include "services/display/display_state.h"

namespace kelto {

// Written beside its place under a temporary name and renamed into place when whole, so that
// the place never holds a broken picture. Throws std::runtime_error, naming the file and the
// cause, when it cannot be written.
void WriteScreenPng(const std::filesystem::path& path, const DisplayState& screen);

}  // namespace kelto
