#include "viewer/block_renderer.h"

#include "viewer/code_locations.h"

namespace kelto {
namespace {

constexpr Int16 kPictureMode = 9;
constexpr Int16 kLeftMargin = 10;
constexpr Int16 kTopRow = 1;
constexpr Int16 kByteWidth = 24;  // eight cells of 3 columns
constexpr Int16 kBitCellWidth = 3;
constexpr Int16 kBitCellHeight = 4;
constexpr Int16 kLastPenX = 263;  // a pen beyond it starts a new line
// The line advance is tied to this index, not to 11: the wrap after byte 11 stays on row 1, so
// bytes 12 to 22 cover bytes 1 to 11.
constexpr Int16 kFirstAdvancingByte = 21;
constexpr Int16 kZeroBitColour = 1;
constexpr Int16 kOneBitColour = 0;

}  // namespace

void BlockRenderer(Services& services, ViewerState& state) {
  const FloatingPoint& arithmetic = services.Arithmetic();

  services.StatementCheck(location::kRendererMode);
  services.SetScreenMode(kPictureMode);

  services.StatementCheck(location::kRendererPen);
  state.pen_x = kLeftMargin;
  state.pen_y = kTopRow;

  services.StatementCheck(location::kRendererByteLoop);
  for (state.byte_index = 1; state.byte_index <= kBlockSize; ++state.byte_index) {
    services.StatementCheck(location::kRendererBitLoop);
    for (state.bit_offset = kByteWidth; state.bit_offset >= 1; state.bit_offset -= kBitCellWidth) {
      services.StatementCheck(location::kRendererBitValue);
      const int32_t whole = arithmetic.ToLong(state.cell_values[state.byte_index]);
      state.bit_value = Int16::FromLong(LongRemainder(whole, 2));

      services.StatementCheck(location::kRendererColour);
      state.cell_colour = state.bit_value == 0 ? kZeroBitColour : kOneBitColour;

      // The cell column by column, left to right, each column from top to bottom. Nothing but
      // this loop changes the pen, the offset or the colour, so they are read once for the
      // cell; the sums and their overflow tests are still made for each pixel.
      const Int16 pen_x = state.pen_x;
      const Int16 pen_y = state.pen_y;
      const Int16 bit_offset = state.bit_offset;
      const Int16 cell_colour = state.cell_colour;
      // The loops run over constants, so they unroll, and their counters' overflow tests fold.
      int write = 0;
#pragma GCC unroll 3
      for (int16_t c = 0; c < kBitCellWidth.value(); ++c) {
#pragma GCC unroll 4
        for (int16_t r = 0; r < kBitCellHeight.value(); ++r) {
          const Int16 column = c;
          const Int16 row = r;
          services.StatementCheck(location::RendererPixel(write++));
          services.SetPixel(pen_x + bit_offset + column, pen_y + row, cell_colour);
        }
      }

      services.StatementCheck(location::kRendererHalve);
      const float difference = arithmetic.Subtract(state.cell_values[state.byte_index],
                                                   arithmetic.FromInteger(state.bit_value));
      state.cell_values[state.byte_index] = arithmetic.Divide(difference, 2.0f);
    }

    services.StatementCheck(location::kRendererAdvance);
    state.pen_x += kByteWidth;

    services.StatementCheck(location::kRendererWrap);
    if (state.pen_x > kLastPenX) {
      state.pen_x = kLeftMargin;
      if (state.byte_index > kFirstAdvancingByte) state.pen_y += kBitCellHeight;
    }
  }
}

}  // namespace kelto
