// The screen as a PNG file of 640 × 350 pixels: sixteen colours or fewer as a palette, more as
// eight bits each of red, green and blue.
#pragma once

#include <filesystem>

#include "services/display/screen_image.h"

namespace kelto {

// Written beside its place under a temporary name and renamed into place when whole, so that
// the place never holds a broken picture. Throws std::runtime_error, naming the file and the
// cause, when it cannot be written.
void WritePng(const std::filesystem::path& path, const ScreenImage& image);

// The screen as the display shows it, in the same way; in mode 9 the canvas's colour numbers go
// straight into the picture as palette indices, with the palette's colours.
void WriteScreenPng(const std::filesystem::path& path, const DisplayState& screen);

// Reads a file that WritePng wrote (for the tests): throws std::runtime_error when it is not a
// 640 × 350 PNG in RGB or with a palette.
ScreenImage ReadPng(const std::filesystem::path& path);

}  // namespace kelto
