// A picture in the kitty graphics protocol: a PNG of the colours it shows (the smallest the
// encoder makes, a clear pixel transparent), which the terminal inflates itself, sent under one
// image id, so that each new picture takes the place of the last one.
#pragma once

#include <cstdint>
#include <string>

#include "host/terminal/indexed_picture.h"

namespace kelto {

// The picture as a PNG file's bytes.
std::string PngOf(const IndexedPicture& picture);

// The commands that show `picture` from the cursor as image `id`, one screen pixel to a
// picture pixel, over the text (seen where the picture is clear), with the cursor left where
// it is; a picture shown earlier under the same id goes with it.
std::string KittyPicture(const IndexedPicture& picture, uint32_t id);

// The command that deletes image `id` and frees its data.
std::string KittyDelete(uint32_t id);

}  // namespace kelto
