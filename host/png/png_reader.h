// PNG files read back with libpng, for the tests: an independent reader of what the program
// writes. Never linked into the program or its modules.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "services/display/screen_image.h"

namespace kelto {

// Four bytes a pixel: red, green, blue and opacity, row by row from the top.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Throws std::runtime_error when the bytes are no PNG.
RgbaPicture DecodePng(std::string_view bytes);

// A screen as the PNG writer wrote it: throws std::runtime_error, naming the file, when it
// cannot be read or is not an opaque 640 × 350 picture.
ScreenImage ReadPng(const std::filesystem::path& path);

}  // namespace kelto
