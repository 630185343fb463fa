#include "viewer/block_renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "services/bit_cast.h"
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

constexpr int kCellWrites = kBitCellWidth.value() * kBitCellHeight.value();
constexpr std::array<CodeLocation, kCellWrites> kPixelSteps = [] {
  std::array<CodeLocation, kCellWrites> steps{};
  for (int write = 0; write < kCellWrites; ++write) steps[write] = location::RendererPixel(write);
  return steps;
}();

constexpr CellRowShape kCellShape{.columns = kBitCellWidth.value(), .rows = kBitCellHeight.value()};

// The cell column by column, left to right, each column from top to bottom, from write
// `first_write` on. Nothing but the bit loop changes the pen, the offset or the colour, so they
// are read once for the cell.
[[gnu::always_inline]] inline void DrawCell(Services& services, const ViewerState& state,
                                            int first_write = 0) {
  const Int16 pen_x = state.pen_x;
  const Int16 pen_y = state.pen_y;
  const Int16 bit_offset = state.bit_offset;
  const Int16 cell_colour = state.cell_colour;
  // The exact sums, which overflow nowhere on the canvas; off it, or once a check has a request
  // to take, the writes go one by one with their 16-bit sums. The cell's checks are its writes'
  // alone, so the quiet path's count of them is the count of writes it made.
  int write = first_write;
  if (write == 0) {
    write = services.SetPixelCellsQuietly<kCellShape>(int32_t{pen_x.value()} + bit_offset.value(),
                                                      pen_y.value(), &cell_colour);
  }
  for (; write < kCellWrites; ++write) {
    const Int16 column = static_cast<int16_t>(write / kBitCellHeight.value());
    const Int16 row = static_cast<int16_t>(write % kBitCellHeight.value());
    services.StatementCheck(kPixelSteps[static_cast<size_t>(write)]);
    services.SetPixel(pen_x + bit_offset + column, pen_y + row, cell_colour);
  }
}

// The steps of one byte in the chosen single-precision arithmetic, for any value.
void DrawByte(Services& services, ViewerState& state) {
  const FloatingPoint& arithmetic = services.Arithmetic();
  for (state.bit_offset = kByteWidth; state.bit_offset >= 1; state.bit_offset -= kBitCellWidth) {
    services.StatementCheck(location::kRendererBitValue);
    const int32_t whole = arithmetic.ToLong(state.cell_values[state.byte_index]);
    state.bit_value = Int16::FromLong(LongRemainder(whole, 2));

    services.StatementCheck(location::kRendererColour);
    state.cell_colour = state.bit_value == 0 ? kZeroBitColour : kOneBitColour;

    DrawCell(services, state);

    services.StatementCheck(location::kRendererHalve);
    const float difference = arithmetic.Subtract(state.cell_values[state.byte_index],
                                                 arithmetic.FromInteger(state.bit_value));
    state.cell_values[state.byte_index] = arithmetic.Divide(difference, 2.0f);
  }
}

// A whole number from 0 to 2^24 - 1, as the loader makes every value (not -0, whose halves
// stay -0): its conversion, remainder, difference and halving are all exact in single
// precision, so they can fail nowhere and any correctly rounded arithmetic gives them bit for
// bit as integer arithmetic does. Read from the bits, so that a byte's first step does not wait
// on two conversions, and inline, so that the answer does not go through memory.
[[gnu::always_inline]] inline std::optional<int32_t> SmallWholeNumber(float value) {
  const uint32_t bits = BitCast<uint32_t>(value);
  if (bits == 0) return 0;
  const uint32_t exponent = bits >> 23;  // with the sign bit: a negative number is refused
  constexpr uint32_t kOne = 127;         // the exponent of 1.0
  constexpr uint32_t kFractionBits = 23;
  if (exponent < kOne || exponent > kOne + kFractionBits) return std::nullopt;
  const uint32_t shift = kOne + kFractionBits - exponent;  // the fraction bits below the point
  const uint32_t significand = (bits & ((1u << kFractionBits) - 1)) | (1u << kFractionBits);
  if ((significand & ((1u << shift) - 1)) != 0) return std::nullopt;
  return static_cast<int32_t>(significand >> shift);
}

constexpr int kBitsPerByte = kByteWidth.value() / kBitCellWidth.value();
constexpr int kBytesPerLine = 11;

// A byte's cells and their checks: before each cell its bit value and colour, then its pixel
// writes, after it its halving; before the byte its bit loop, after it the advance and the
// wrap. A line is eleven such bytes side by side.
constexpr CellRowShape kByteShape{.cells = kBitsPerByte,
                                  .columns = kBitCellWidth.value(),
                                  .rows = kBitCellHeight.value(),
                                  .checks_before = 2,
                                  .checks_after = 1};
constexpr CellRowShape kLineShape{.groups = kBytesPerLine,
                                  .cells = kBitsPerByte,
                                  .columns = kBitCellWidth.value(),
                                  .rows = kBitCellHeight.value(),
                                  .group_checks_before = 1,
                                  .group_checks_after = 2,
                                  .checks_before = 2,
                                  .checks_after = 1};
constexpr int kChecksPerCell = kByteShape.checks_per_cell();
constexpr int kCellChecks = kByteShape.checks();  // of a byte's cells
constexpr int kAdvanceCheck = 1 + kCellChecks;    // of a byte's checks, counted from its bit loop
static_assert(kLineShape.checks_per_group() == kAdvanceCheck + 2);
// A line's last byte is the one whose advance wraps.
static_assert(kLeftMargin.value() + (kBytesPerLine - 1) * kByteWidth.value() <= kLastPenX.value() &&
              kLeftMargin.value() + kBytesPerLine * kByteWidth.value() > kLastPenX.value());

// Asks the quiet path to make a byte's checks from this many on, where it has none made yet.
constexpr int kNoneMade = -1;

constexpr Int16 ColourOf(int32_t bit) {
  return bit == 0 ? kZeroBitColour : kOneBitColour;
}

// The colours of a byte's eight cells, bit 0's first, for each value of its low eight bits: the
// higher bits draw no cell.
constexpr std::array<std::array<Int16, kBitsPerByte>, 256> kCellColours = [] {
  std::array<std::array<Int16, kBitsPerByte>, 256> colours{};
  for (int value = 0; value < 256; ++value) {
    for (int bit = 0; bit < kBitsPerByte; ++bit) {
      colours[static_cast<size_t>(value)][static_cast<size_t>(bit)] = ColourOf((value >> bit) & 1);
    }
  }
  return colours;
}();

// A byte whose first `cells` cells are whole: the loop's variables as its last pass left them.
void LeaveCellsDrawn(ViewerState& state, int32_t start, int cells) {
  const int32_t last_bit = (start >> (cells - 1)) & 1;
  state.bit_value = static_cast<int16_t>(last_bit);
  state.cell_colour = ColourOf(last_bit);
  state.cell_values[state.byte_index] = static_cast<float>(start >> cells);
}

// The same steps as DrawByte for a small whole number, in integers: the value's halvings no
// longer wait on floating-point latency, and each step still stores what it computes. None of
// these steps can raise an error, so a check records its step only when it has a request to
// take, as do the quiet paths of the pixel writes; the next step after the byte records its own.
//
// `passed` of the byte's cell checks were made by a quiet path; with none made yet, and
// nothing pending, the whole byte goes to the quiet path at once, which asks for a request at
// each of its checks. Where one has come, the steps go on one by one from the check that saw
// it, with the variables as the steps before it left them.
void DrawWholeNumberByte(Services& services, ViewerState& state, int32_t start, int passed) {
  const auto check = [&services](CodeLocation where) {
    if (!services.NothingPending()) services.StatementCheck(where);
  };
  if (passed == kNoneMade) {
    passed = 0;
    if (services.NothingPending()) {
      // Only the low eight bits have cells.
      passed = services.SetPixelCellsQuietly<kByteShape>(
          int32_t{state.pen_x.value()} + kBitCellWidth.value(), state.pen_y.value(),
          kCellColours[static_cast<size_t>(start & 0xFF)].data());
    }
  }
  const int first_cell = passed / kChecksPerCell;
  if (first_cell > 0) LeaveCellsDrawn(state, start, first_cell);
  int32_t whole = start >> first_cell;  // the halvings of whole numbers from 0 up
  int from = passed % kChecksPerCell;   // the first check of this cell still to make
  for (state.bit_offset =
           static_cast<int16_t>(kByteWidth.value() - first_cell * kBitCellWidth.value());
       state.bit_offset >= 1; state.bit_offset -= kBitCellWidth, from = 0) {
    if (from <= 0) check(location::kRendererBitValue);
    const int32_t bit = whole & 1;
    state.bit_value = static_cast<int16_t>(bit);

    if (from <= 1) check(location::kRendererColour);
    state.cell_colour = ColourOf(bit);

    DrawCell(services, state, std::max(from - kByteShape.checks_before, 0));

    check(location::kRendererHalve);
    whole = (whole - bit) / 2;
    state.cell_values[state.byte_index] = static_cast<float>(whole);
  }
}

// The advance: the pen to the next byte.
void Advance(ViewerState& state) {
  state.pen_x += kByteWidth;
}

// The wrap: after the last byte of a line, the pen to the start of the next one.
void Wrap(ViewerState& state) {
  if (state.pen_x > kLastPenX) {
    state.pen_x = kLeftMargin;
    if (state.byte_index > kFirstAdvancingByte) state.pen_y += kBitCellHeight;
  }
}

// One pass of the byte loop from its check `from` on (0 is the bit loop's, kAdvanceCheck the
// advance's): the checks before it were made by a quiet path, which drew what they allow.
void DrawByteFrom(Services& services, ViewerState& state, int from) {
  if (from == 0) services.StatementCheck(location::kRendererBitLoop);
  if (const std::optional<int32_t> whole = SmallWholeNumber(state.cell_values[state.byte_index])) {
    DrawWholeNumberByte(services, state, *whole,
                        from == 0 ? kNoneMade : std::min(from - 1, kCellChecks));
  } else {
    DrawByte(services, state);  // the quiet paths take only whole numbers
  }

  if (from <= kAdvanceCheck) services.StatementCheck(location::kRendererAdvance);
  Advance(state);

  services.StatementCheck(location::kRendererWrap);
  Wrap(state);
}

// At the start of a line with nothing pending, the line's bytes go to the quiet path together,
// when they are all small whole numbers. Returns how many of their checks it made: the bytes
// it made whole are passed, and the loop goes on from the check that saw a request.
int DrawLineQuietly(Services& services, ViewerState& state) {
  if (state.pen_x != kLeftMargin || state.byte_index.value() + kBytesPerLine - 1 > kBlockSize ||
      !services.NothingPending()) {
    return 0;
  }
  std::array<int32_t, kBytesPerLine> starts;
  for (int byte = 0; byte < kBytesPerLine; ++byte) {
    const std::optional<int32_t> whole =
        SmallWholeNumber(state.cell_values[state.byte_index + static_cast<int16_t>(byte)]);
    if (!whole) return 0;
    starts[static_cast<size_t>(byte)] = *whole;
  }
  // Every line writes all of them: kept from line to line, so that a line does not first clear
  // them.
  thread_local std::array<Int16, kBytesPerLine * kBitsPerByte> colours;
  for (int byte = 0; byte < kBytesPerLine; ++byte) {
    const auto& cells = kCellColours[static_cast<size_t>(starts[static_cast<size_t>(byte)] & 0xFF)];
    std::copy(cells.begin(), cells.end(), colours.begin() + byte * kBitsPerByte);
  }
  const int passed = services.SetPixelCellsQuietly<kLineShape>(
      int32_t{state.pen_x.value()} + kBitCellWidth.value(), state.pen_y.value(), colours.data());
  const int whole_bytes = passed / kLineShape.checks_per_group();
  for (int byte = 0; byte < whole_bytes; ++byte) {
    state.bit_offset = 0;  // where the bit loop ends
    LeaveCellsDrawn(state, starts[static_cast<size_t>(byte)], kBitsPerByte);
    Advance(state);
    Wrap(state);
    ++state.byte_index;
  }
  return passed;
}

}  // namespace

void BlockRenderer(Services& services, ViewerState& state) {
  services.StatementCheck(location::kRendererMode);
  services.SetScreenMode(kPictureMode);

  services.StatementCheck(location::kRendererPen);
  state.pen_x = kLeftMargin;
  state.pen_y = kTopRow;

  services.StatementCheck(location::kRendererByteLoop);
  state.byte_index = 1;
  while (state.byte_index <= kBlockSize) {
    const int passed = DrawLineQuietly(services, state);
    if (passed == kLineShape.checks()) continue;  // the line is whole
    DrawByteFrom(services, state, passed % kLineShape.checks_per_group());
    ++state.byte_index;
  }
}

}  // namespace kelto
