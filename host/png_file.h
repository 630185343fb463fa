// The screen as a PNG file: 640 × 350, eight bits each of red, green and blue.
#pragma once

#include <filesystem>

#include "services/display/screen_image.h"

namespace kelto {

// Throws std::runtime_error, naming the file and the cause, when it cannot be written.
void WritePng(const std::filesystem::path& path, const ScreenImage& image);

// Reads a file that WritePng wrote (for the tests): throws std::runtime_error when it is not a
// 640 × 350 RGB PNG.
ScreenImage ReadPng(const std::filesystem::path& path);

}  // namespace kelto
