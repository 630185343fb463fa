// Loads block number block_number of the viewed file (572 bytes from the 1-based position
// (block_number - 1) × 572 + 1) into block_buffer and turns its bytes into cell_values.
// The position of block 59 does not fit in 16 bits: that overflow ends every full viewing.
#pragma once

#include "services/services.h"
#include "viewer/viewer_state.h"

namespace kelto {

void BlockLoader(Services& services, ViewerState& state);

}  // namespace kelto
