// SetPixel's drawing rules on the display state, shared by the display services and by the
// quiet path that callers of the service interface take inline for each pixel.
#pragma once

#include <array>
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

// A row of blocks of the same size, drawn in groups from left to right and within a group
// one block after another from the right, with the checks that stand before and after each
// block and each group.
struct CellRowShape {
  int groups = 1;
  int cells = 1;  // blocks a group
  int columns = 1;
  int rows = 1;
  int group_checks_before = 0;
  int group_checks_after = 0;
  int checks_before = 0;  // a block's
  int checks_after = 0;

  constexpr int writes() const { return columns * rows; }  // a block's
  constexpr int checks_per_cell() const { return checks_before + writes() + checks_after; }
  constexpr int checks_per_group() const {
    return group_checks_before + cells * checks_per_cell() + group_checks_after;
  }
  constexpr int checks() const { return groups * checks_per_group(); }
  constexpr int group_width() const { return cells * columns; }
  constexpr int width() const { return groups * group_width(); }
  // The writes made before check `passed`, in drawing order.
  constexpr int WritesBefore(int passed) const {
    const int group = passed / checks_per_group();
    const int in_cells = passed % checks_per_group() - group_checks_before;
    if (in_cells < 0) return group * cells * writes();
    if (in_cells >= cells * checks_per_cell()) return (group + 1) * cells * writes();
    const int cell = in_cells / checks_per_cell();
    const int within = in_cells % checks_per_cell() - checks_before;
    return (group * cells + cell) * writes() + (within < 0          ? 0
                                                : within > writes() ? writes()
                                                                    : within);
  }
};

namespace pixel_write_detail {

// Asks `pending` for checks `first` and `first + 1` (the second only when `kBoth`), and on a
// true sets `passed` to the number of the first that answered so. Both are asked before the one
// branch, which is taken only for a request: two checks cost one branch, and which one saw the
// request is worked out only when one did. (A processor takes no more than a few branches a
// cycle, and a page's checks are little else.)
template <bool kBoth, typename Pending>
[[gnu::always_inline]] inline bool RequestAtEither(Pending& pending, int first, int& passed) {
  const bool at_first = pending();
  const bool at_second = kBoth && pending();
  if (__builtin_expect(at_first | at_second, false)) {
    passed = at_first ? first : first + 1;
    return true;
  }
  return false;
}

// Asks `pending` once for each of kChecks checks, stopping after the pair whose answer was the
// first true; how many answered false before it. Unrolled: the count is known at each exit.
template <int kChecks, typename Pending, int... kPair>
[[gnu::always_inline]] inline int CountQuietChecks(Pending& pending,
                                                   std::integer_sequence<int, kPair...>) {
  int passed = kChecks;
  static_cast<void>((RequestAtEither<2 * kPair + 1 < kChecks>(pending, 2 * kPair, passed) || ...));
  return passed;
}

// Words [0, kWords] of a row of pixels moved `shift` bits (whole pixels, under 64) up.
template <int kWords>
[[gnu::always_inline]] inline void ShiftWordsUp(const uint64_t (&from)[kWords],
                                                uint64_t (&to)[kWords + 1], int shift) {
  uint64_t below = 0;  // the previous word's bytes that move into this one
#pragma GCC unroll 64
  for (int w = 0; w < kWords; ++w) {
    to[w] = (from[w] << shift) | below;
    below = (from[w] >> 1) >> (63 - shift);  // from[w] >> (64 - shift), and 0 for no shift
  }
  to[kWords] = below;
}

// The blocks' colours into the words of the row, as though it began a word: block `kPlace`
// from the left, of its group's blocks drawn from the right, each of its pixels four bits.
template <CellRowShape kShape, int kPlace, int kWords>
[[gnu::always_inline]] inline void PlaceCell(const uint8_t* drawn, uint64_t (&words)[kWords]) {
  static_assert(kShape.columns <= Canvas::kPixelsPerWord, "a block's row spans two words at most");
  constexpr int kCell =
      kPlace / kShape.cells * kShape.cells + kShape.cells - 1 - kPlace % kShape.cells;
  constexpr int kBits = Canvas::kBitsPerPixel;
  // A 1 in each of the block's columns, from the low bits: times a colour, the block's row.
  constexpr uint64_t kColumns = [] {
    uint64_t columns = 0;
    for (int column = 0; column < kShape.columns; ++column) columns = columns << kBits | 1;
    return columns;
  }();
  const uint64_t colour = drawn[kCell];
  constexpr int kFirst = kPlace * kShape.columns;
  constexpr int kShift = kFirst % Canvas::kPixelsPerWord * kBits;
  words[kFirst / Canvas::kPixelsPerWord] |= colour * (kColumns << kShift);
  if constexpr (kShift + kBits * kShape.columns > 64) {
    words[kFirst / Canvas::kPixelsPerWord + 1] |= colour * (kColumns >> (64 - kShift));
  }
}

template <CellRowShape kShape, int kWords, int... kPlace>
[[gnu::always_inline]] inline void PlaceCells(const uint8_t* drawn, uint64_t (&words)[kWords],
                                              std::integer_sequence<int, kPlace...>) {
  (PlaceCell<kShape, kPlace>(drawn, words), ...);
}

// Which pixels of those words the row covers.
template <CellRowShape kShape, int kWords>
constexpr std::array<uint64_t, kWords> RowMask() {
  std::array<uint64_t, kWords> mask{};
  for (int j = 0; j < kShape.width(); ++j) {
    mask[static_cast<size_t>(j / Canvas::kPixelsPerWord)] |=
        Canvas::kPixelMask << (j % Canvas::kPixelsPerWord * Canvas::kBitsPerPixel);
  }
  return mask;
}

// Where a row of kShape lies in the canvas words when it begins `offset` pixels into a word: how
// many words it touches, which pixels of each it covers, and the range of words it covers whole
// (the others, at its ends, keep some pixels of their own).
template <int kWords>
struct RowLayout {
  std::array<uint64_t, kWords + 1> masks{};
  int words = 0;
  int first_whole = 0;
  int end_whole = 0;  // one past the last
};

template <CellRowShape kShape, int kWords>
constexpr std::array<RowLayout<kWords>, Canvas::kPixelsPerWord> RowLayouts() {
  constexpr auto kFromStart = RowMask<kShape, kWords>();
  std::array<RowLayout<kWords>, Canvas::kPixelsPerWord> layouts{};
  for (int offset = 0; offset < Canvas::kPixelsPerWord; ++offset) {
    RowLayout<kWords>& layout = layouts[static_cast<size_t>(offset)];
    const int shift = offset * Canvas::kBitsPerPixel;
    uint64_t below = 0;
    for (int w = 0; w < kWords; ++w) {
      const uint64_t from = kFromStart[static_cast<size_t>(w)];
      layout.masks[static_cast<size_t>(w)] = (from << shift) | below;
      below = shift == 0 ? 0 : from >> (64 - shift);
    }
    layout.masks[kWords] = below;
    layout.words = (offset + kShape.width() + Canvas::kPixelsPerWord - 1) / Canvas::kPixelsPerWord;
    layout.first_whole = layout.masks[0] == ~uint64_t{0} ? 0 : 1;
    layout.end_whole = layout.masks[static_cast<size_t>(layout.words - 1)] == ~uint64_t{0}
                           ? layout.words
                           : layout.words - 1;
    if (layout.end_whole < layout.first_whole) layout.end_whole = layout.first_whole;
  }
  return layouts;
}

}  // namespace pixel_write_detail

// The row of kShape from (left_x, y): group g's block i at (left_x + (g * cells + cells - 1 -
// i) * columns, y) in colours[g * cells + i], each block column by column from its left and
// each column from the top. `pending()` is asked before every write, and as many times more
// around each block and group as the shape has checks there (and at most once more after its
// first true, which has no effect). Returns how many times it answered false before that: exactly
// the writes before the first true are drawn, so the caller goes on from there. The caller has
// refused the text mode and put every block on the canvas.
//
// The stores wait until every answer is in: a presenter sees the row appear at once, as it
// could have seen it between two of its reads, and the row's words are stored once each.
template <CellRowShape kShape, typename Pending>
[[gnu::always_inline]] inline int DrawCellRow(DisplayState& state, int left_x, int y,
                                              const Int16* colours, Pending pending) {
  constexpr int kCells = kShape.groups * kShape.cells;
  int passed = 0;
  for (int group = 0; group < kShape.groups; ++group) {
    const int group_passed = pixel_write_detail::CountQuietChecks<kShape.checks_per_group()>(
        pending, std::make_integer_sequence<int, (kShape.checks_per_group() + 1) / 2>{});
    passed += group_passed;
    if (group_passed < kShape.checks_per_group()) break;
  }
  uint8_t drawn[kCells];
  for (int i = 0; i < kCells; ++i) drawn[i] = DrawnColour(state, colours[i]);
  if (passed < kShape.checks()) {
    const int writes = kShape.WritesBefore(passed);
    for (int write = 0; write < writes; ++write) {
      const int cell = write / kShape.writes();  // counted over the groups
      const int within = write % kShape.writes();
      const int place = cell / kShape.cells * kShape.cells + kShape.cells - 1 - cell % kShape.cells;
      state.canvas.Set(left_x + place * kShape.columns + within / kShape.rows,
                       y + within % kShape.rows, drawn[cell]);
    }
    if (writes > 0) state.MarkChanged();
    return passed;
  }
  // The row as whole words, first as though it began a word, then moved to where it begins.
  constexpr int kPerWord = Canvas::kPixelsPerWord;
  constexpr int kWords = (kShape.width() + kPerWord - 1) / kPerWord;
  uint64_t pixels_from_start[kWords] = {};
  pixel_write_detail::PlaceCells<kShape>(drawn, pixels_from_start,
                                         std::make_integer_sequence<int, kCells>{});
  static constexpr auto kLayouts = pixel_write_detail::RowLayouts<kShape, kWords>();
  const int offset = left_x % kPerWord;
  const pixel_write_detail::RowLayout<kWords>& layout = kLayouts[static_cast<size_t>(offset)];
  uint64_t pixels[kWords + 1];
  pixel_write_detail::ShiftWordsUp(pixels_from_start, pixels, offset * Canvas::kBitsPerPixel);
  const int words = layout.words;
  state.canvas.NoteDrawn(y, y + kShape.rows - 1, left_x - offset,
                         left_x - offset + words * kPerWord - 1);
  // The whole words first: memory that the system has yet to give is then first written, not
  // read, which would take it twice. Then the words at the ends, merged with what they keep.
  const Canvas::Slot top = state.canvas.At(left_x - offset, y);
  for (int w = layout.first_whole; w < layout.end_whole; ++w) {
    Canvas::Slot slot{top.word + w, 0};
#pragma GCC unroll 16
    for (int r = 0; r < kShape.rows; ++r, slot.word += Canvas::kSlotsPerRow) {
      Canvas::Merge(slot, ~uint64_t{0}, pixels[w]);
    }
  }
  for (int w = 0; w < words; ++w) {
    if (w >= layout.first_whole && w < layout.end_whole) continue;
    Canvas::Slot slot{top.word + w, 0};
#pragma GCC unroll 16
    for (int r = 0; r < kShape.rows; ++r, slot.word += Canvas::kSlotsPerRow) {
      Canvas::Merge(slot, layout.masks[static_cast<size_t>(w)], pixels[w]);
    }
  }
  state.MarkChanged();
  return passed;
}

}  // namespace kelto
