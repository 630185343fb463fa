// The viewer's variables. They live for the whole run, numbers 0 and strings empty at start.
#pragma once

#include "services/int16.h"
#include "services/values.h"

namespace kelto {

inline constexpr int kBlockSize = 572;       // 11 bytes a line × 52 lines
inline constexpr int kCellValueCount = 573;  // indices 0..572; element 0 is never used

struct ViewerState {
  // Main flow.
  CountedString file_name;
  Int16 block_number;
  CountedString key_reply;  // never examined

  // Block loader.
  CountedString block_buffer;
  BoundedArray<float, kCellValueCount> cell_values;
  Int16 block_position;
  Int16 fill_index;

  // Block renderer.
  Int16 pen_x;
  Int16 pen_y;
  Int16 byte_index;
  Int16 bit_offset;
  Int16 bit_value;
  Int16 cell_colour;
};

}  // namespace kelto
