#include "viewer/block_renderer.h"

#include "viewer/code_locations.h"

namespace kelto {
namespace {

constexpr Int16 kGraphicsMode = 9;
constexpr Int16 kLeftMargin = 10;
constexpr Int16 kTopRow = 1;
constexpr Int16 kByteWidth = 24;  // eight cells of 3 columns
constexpr Int16 kCellWidth = 3;
constexpr Int16 kCellHeight = 4;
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
  services.SetScreenMode(kGraphicsMode);

  services.StatementCheck(location::kRendererPen);
  state.pen_x = kLeftMargin;
  state.pen_y = kTopRow;

  services.StatementCheck(location::kRendererByteLoop);
  for (state.byte_index = 1; state.byte_index <= kBlockSize; ++state.byte_index) {
    services.StatementCheck(location::kRendererBitLoop);
    for (state.bit_offset = kByteWidth; state.bit_offset >= 1; state.bit_offset -= kCellWidth) {
      services.StatementCheck(location::kRendererBitValue);
      const int32_t whole = arithmetic.ToLong(state.cell_values[state.byte_index]);
      state.bit_value = Int16::FromLong(LongRemainder(whole, 2));

      services.StatementCheck(location::kRendererColour);
      state.cell_colour = state.bit_value == 0 ? kZeroBitColour : kOneBitColour;

      // The cell column by column, left to right, each column from top to bottom.
      int write = 0;
      for (Int16 column = 0; column < kCellWidth; ++column) {
        for (Int16 row = 0; row < kCellHeight; ++row) {
          services.StatementCheck(location::RendererPixel(write++));
          services.SetPixel(state.pen_x + state.bit_offset + column, state.pen_y + row,
                            state.cell_colour);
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
      if (state.byte_index > kFirstAdvancingByte) state.pen_y += kCellHeight;
    }
  }
}

}  // namespace kelto
