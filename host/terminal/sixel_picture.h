// A picture as sixel graphics (DEC's, as xterm, mlterm and others show them): the palette's
// colours as colour registers, each band of six pixel rows one run-length coded row of sixels
// for each colour it holds.
#pragma once

#include <string>

#include "host/terminal/indexed_picture.h"

namespace kelto {

// The whole sequence, DCS to ST, drawn from the cursor with one screen pixel to a picture pixel;
// clear pixels are not drawn.
std::string SixelPicture(const IndexedPicture& picture);

}  // namespace kelto
