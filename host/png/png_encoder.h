// A picture of colour numbers as the bytes of a PNG file, on zlib alone: a palette of the
// colours the picture uses, in the fewest bits a pixel that hold them (1, 2, 4 or 8), or greys
// where those bits say its colours exactly (no palette chunk then); each row unfiltered, since
// rows of a few flat colours deflate best as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "services/display/screen_image.h"

namespace kelto {

struct PalettePicture {
  int width = 0;
  int height = 0;
  std::span<const uint8_t> pixels;  // colour numbers, row by row from the top
  std::span<const Rgb> colours;     // the colour of each number
  int clear = -1;                   // a number whose pixels are wholly transparent, if any
};

// How the rows are compressed.
enum class PngCompression {
  // For pictures of the screen (a few flat colours, rows repeated): smaller there than zlib's
  // smallest setting, in less time than its default. Its tables grow with the picture.
  kScreen,
  kSmallest,  // zlib's smallest, for a picture of any size in zlib's fixed memory
};

// Throws std::runtime_error when zlib fails, the picture is empty or has fewer pixels than its
// size, or a pixel has no colour.
std::string PngOf(const PalettePicture& picture, PngCompression compression);

}  // namespace kelto
