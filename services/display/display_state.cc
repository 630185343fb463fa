#include "services/display/display_state.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace kelto {

namespace {

constexpr size_t kCanvasBytes =
    size_t{kCanvasWidth} * kCanvasHeight / Canvas::kPixelsPerWord * sizeof(uint64_t);

}  // namespace

// Zeroed memory: taken early from a fresh heap, it comes from the system already cleared, and a
// page of it is touched only when first drawn on.
Canvas::Canvas() : pixels_(static_cast<uint64_t*>(std::calloc(1, kCanvasBytes))) {
  if (pixels_ == nullptr) throw std::bad_alloc();
}

Canvas::~Canvas() {
  std::free(pixels_);
}

void Canvas::ReadRow(int y, uint8_t* out) const {
  for (int i = 0; i < kWordsPerRow; ++i) {
    uint64_t word = WordAt(y * kWordsPerRow + i);
    for (int pixel = 0; pixel < kPixelsPerWord; ++pixel, word >>= kBitsPerPixel) {
      *out++ = static_cast<uint8_t>(word & kPixelMask);
    }
  }
}

bool Canvas::RowsAlike(int y, int other) const {
  for (int i = 0; i < kWordsPerRow; ++i) {
    if (WordAt(y * kWordsPerRow + i) != WordAt(other * kWordsPerRow + i)) return false;
  }
  return true;
}

void Canvas::FillRows(int first_y, int last_y, uint8_t colour) {
  const uint64_t word = (uint64_t{colour} & kPixelMask) * 0x1111111111111111u;
  for (int y = first_y; y <= last_y; ++y) {
    DrawnWords& drawn = drawn_words_[static_cast<size_t>(y)];
    uint64_t* const row = &pixels_[static_cast<size_t>(y * kWordsPerRow)];
    if (word == 0) {
      // Only the words that may hold colour; the rest hold colour 0 already.
      const int first = drawn.first;
      const int last = drawn.last;
      drawn = {};
#pragma GCC unroll 8
      for (int i = first; i <= last; ++i) {
        AtomicRef<uint64_t>(row[i]).store(0, std::memory_order_relaxed);
      }
      continue;
    }
    // The whole row, so that its stores unroll: relaxed stores are not merged into wider ones,
    // and the loop's own steps would otherwise outnumber them.
#pragma GCC unroll 16
    for (int i = 0; i < kWordsPerRow; ++i) {
      AtomicRef<uint64_t>(row[i]).store(word, std::memory_order_relaxed);
    }
    drawn = {0, kWordsPerRow - 1};
  }
}

void Canvas::MoveRowsUp(int first_y, int last_y, int by) {
  for (int y = first_y; y <= last_y; ++y) {
    for (int i = y * kWordsPerRow; i < (y + 1) * kWordsPerRow; ++i) {
      StoreWord(i - by * kWordsPerRow, WordAt(i));
    }
    // The row moved holds what this one held, and nothing else.
    drawn_words_[static_cast<size_t>(y - by)] = drawn_words_[static_cast<size_t>(y)];
  }
}

void TextGrid::Fill(int first_row, int last_row, TextCell cell) {
  const uint16_t packed = Pack(cell);
  for (int row = first_row; row <= last_row; ++row) {
    int32_t& uniform = uniform_[static_cast<size_t>(row - 1)];
    if (uniform == packed) continue;
    for (int column = 1; column <= kMaxColumns; ++column) {
      cells_[Index(row, column)].store(packed, std::memory_order_relaxed);
    }
    uniform = packed;
  }
}

void TextGrid::MoveRowsUp(int first_row, int last_row) {
  for (int row = first_row; row < last_row; ++row) {
    for (int column = 1; column <= kMaxColumns; ++column) {
      cells_[Index(row, column)].store(
          cells_[Index(row + 1, column)].load(std::memory_order_relaxed),
          std::memory_order_relaxed);
    }
    uniform_[static_cast<size_t>(row - 1)] = uniform_[static_cast<size_t>(row)];
  }
}

}  // namespace kelto
