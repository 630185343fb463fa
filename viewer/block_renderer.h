// Draws the block in cell_values as a picture of its bits on the 640 × 350 screen: every byte a
// row of eight 3 × 4 cells, most significant bit at the left, colour 1 for a 0 bit and colour 0
// for a 1 bit, eleven bytes a line. Drawing consumes the values: each ends as 0.
#pragma once

#include "services/services.h"
#include "viewer/viewer_state.h"

namespace kelto {

void BlockRenderer(Services& services, ViewerState& state);

}  // namespace kelto
