// SetPixel's drawing rules on the display state, shared by the display services and by the
// quiet path that callers of the service interface take inline for each pixel.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

#include "services/display/display_state.h"
#include "services/int16.h"

namespace kelto {

// Colours above the mode's limit draw as the limit.
inline uint8_t DrawnColour(const DisplayState& state, Int16 colour) {
  const uint8_t low = colour.low_byte();
  return low > state.colour_limit ? state.colour_limit : low;
}

// Colours above the mode's limit draw as the limit; points off the canvas are dropped (false).
// The caller has refused the text mode.
inline bool DrawPixel(DisplayState& state, Int16 x, Int16 y, Int16 colour) {
  const uint8_t drawn = DrawnColour(state, colour);
  const int16_t px = x.value();
  const int16_t py = y.value();
  if (px < 0 || px >= kCanvasWidth || py < 0 || py >= kCanvasHeight) return false;
  state.canvas.Set(px, py, drawn);
  return true;
}

// The pixel drawn with nothing else left to do: true while a presenter has a change still to
// take anyway. False in the text mode (error 5) and for the first change since a presenter
// last looked, which the display services mark; drawing the pixel again there is harmless.
inline bool SetPixelQuietly(DisplayState& state, Int16 x, Int16 y, Int16 colour) {
  if (state.mode == kTextMode) return false;
  return !DrawPixel(state, x, y, colour) || state.changed.load(std::memory_order_relaxed);
}

// A row of kCells blocks of kColumns × kRows pixels, drawn one block after another from the
// right: block i at (right_x - i * kColumns, y) in colours[i], each block column by column from
// its left and each column from the top. `pending()` is asked before every write, and
// kChecksBefore and kChecksAfter times more before and after each block, for the steps that
// stand there. Returns how many times it answered false: exactly the writes before the first
// true are drawn, so the caller goes on from there. The caller has refused the text mode and
// put every block on the canvas.
//
// The stores wait until every answer is in: a presenter sees the row appear at once, as it
// could have seen it between two of its reads, and the row's words are stored once each.
namespace pixel_write_detail {

// Asks `pending` once for each index, stopping at the first true; how many answered false. One
// test and branch each, unrolled: the count is known at each exit.
template <typename Pending, int... kIndex>
[[gnu::always_inline]] inline int CountQuietChecks(Pending& pending,
                                                   std::integer_sequence<int, kIndex...>) {
  int passed = 0;
  static_cast<void>((((static_cast<void>(kIndex), pending()) ? true : (++passed, false)) || ...));
  return passed;
}

// Words [0, kWords] of a row of bytes moved `shift` bits (a multiple of 8, under 64) up.
template <int kWords>
[[gnu::always_inline]] inline void ShiftWordsUp(const uint64_t (&from)[kWords],
                                                uint64_t (&to)[kWords + 1], int shift) {
  uint64_t below = 0;  // the previous word's bytes that move into this one
#pragma GCC unroll 16
  for (int w = 0; w < kWords; ++w) {
    to[w] = (from[w] << shift) | below;
    below = (from[w] >> 1) >> (63 - shift);  // from[w] >> (64 - shift), and 0 for no shift
  }
  to[kWords] = below;
}

}  // namespace pixel_write_detail

template <int kCells, int kColumns, int kRows, int kChecksBefore, int kChecksAfter,
          typename Pending>
[[gnu::always_inline]] inline int DrawCellRow(DisplayState& state, int right_x, int y,
                                              const Int16* colours, Pending pending) {
  constexpr int kWrites = kColumns * kRows;
  constexpr int kChecksPerCell = kChecksBefore + kWrites + kChecksAfter;
  constexpr int kChecks = kCells * kChecksPerCell;
  const int passed =
      pixel_write_detail::CountQuietChecks(pending, std::make_integer_sequence<int, kChecks>{});
  uint8_t drawn[kCells];
  for (int i = 0; i < kCells; ++i) drawn[i] = DrawnColour(state, colours[i]);
  if (passed < kChecks) {
    const int within = std::clamp(passed % kChecksPerCell - kChecksBefore, 0, kWrites);
    const int writes = passed / kChecksPerCell * kWrites + within;
    for (int write = 0; write < writes; ++write) {
      const int cell = write / kWrites;
      const int column = write % kWrites / kRows;
      state.canvas.Set(right_x - cell * kColumns + column, y + write % kRows, drawn[cell]);
    }
    if (writes > 0) state.MarkChanged();
    return passed;
  }
  // The row as whole words, first as though it began a word, then moved to where it begins.
  constexpr int kPerWord = Canvas::kPixelsPerWord;
  constexpr int kWidth = kCells * kColumns;
  constexpr int kWords = (kWidth + kPerWord - 1) / kPerWord;
  uint64_t pixels_from_start[kWords] = {};
  uint64_t mask_from_start[kWords] = {};
#pragma GCC unroll 64
  for (int j = 0; j < kWidth; ++j) {
    const int shift = j % kPerWord * 8;
    pixels_from_start[j / kPerWord] |= uint64_t{drawn[kCells - 1 - j / kColumns]} << shift;
    mask_from_start[j / kPerWord] |= uint64_t{0xFF} << shift;
  }
  const int left = right_x - (kCells - 1) * kColumns;
  const int offset = left % kPerWord;
  uint64_t pixels[kWords + 1];
  uint64_t masks[kWords + 1];
  pixel_write_detail::ShiftWordsUp(pixels_from_start, pixels, offset * 8);
  pixel_write_detail::ShiftWordsUp(mask_from_start, masks, offset * 8);
  const int words = (offset + kWidth + kPerWord - 1) / kPerWord;
  state.canvas.NoteDrawn(y, y + kRows - 1);
  const Canvas::Slot top = state.canvas.At(left - offset, y);
  for (int w = 0; w < words; ++w) {
    Canvas::Slot slot{top.word + w, 0};
    if (masks[w] == ~uint64_t{0}) {
#pragma GCC unroll 16
      for (int r = 0; r < kRows; ++r, slot.word += Canvas::kSlotsPerRow) {
        Canvas::Merge(slot, ~uint64_t{0}, pixels[w]);
      }
    } else {
#pragma GCC unroll 16
      for (int r = 0; r < kRows; ++r, slot.word += Canvas::kSlotsPerRow) {
        Canvas::Merge(slot, masks[w], pixels[w]);
      }
    }
  }
  state.MarkChanged();
  return passed;
}

}  // namespace kelto
