#include "services/display/display_state.h"

#include <algorithm>

namespace kelto {

void Canvas::ReadRow(int y, uint8_t* out) const {
  for (int i = 0; i < kWordsPerRow; ++i) {
    uint64_t word = pixels_[y * kWordsPerRow + i].load(std::memory_order_relaxed);
    for (int byte = 0; byte < kPixelsPerWord; ++byte, word >>= 8) {
      *out++ = static_cast<uint8_t>(word);
    }
  }
}

void Canvas::FillRows(int first_y, int last_y, uint8_t colour) {
  const uint64_t word = uint64_t{colour} * 0x0101010101010101u;
  if (colour != 0) {
    NoteDrawn(first_y, last_y);
  } else {
    const bool all = first_y <= drawn_first_ && last_y >= drawn_last_;
    first_y = std::max(first_y, drawn_first_);
    last_y = std::min(last_y, drawn_last_);
    if (all) {
      drawn_first_ = kCanvasHeight;
      drawn_last_ = -1;
    }
  }
  // Row by row, so that the stores of a row unroll: relaxed stores are not merged into wider
  // ones, and the loop's own steps would otherwise outnumber them.
  for (int y = first_y; y <= last_y; ++y) {
    std::atomic<uint64_t>* const row = &pixels_[static_cast<size_t>(y * kWordsPerRow)];
#pragma GCC unroll 16
    for (int i = 0; i < kWordsPerRow; ++i) row[i].store(word, std::memory_order_relaxed);
  }
}

void Canvas::MoveRowsUp(int first_y, int last_y, int by) {
  NoteDrawn(first_y - by, last_y);
  for (int i = first_y * kWordsPerRow; i < (last_y + 1) * kWordsPerRow; ++i) {
    pixels_[i - by * kWordsPerRow].store(pixels_[i].load(std::memory_order_relaxed),
                                         std::memory_order_relaxed);
  }
}

void TextGrid::Fill(int first_row, int last_row, TextCell cell) {
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = 1; column <= kMaxColumns; ++column) Set(row, column, cell);
  }
}

void TextGrid::MoveRowsUp(int first_row, int last_row) {
  for (int row = first_row; row < last_row; ++row) {
    for (int column = 1; column <= kMaxColumns; ++column) Set(row, column, Get(row + 1, column));
  }
}

}  // namespace kelto
