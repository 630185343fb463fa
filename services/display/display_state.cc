#include "services/display/display_state.h"

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace kelto {

namespace {

constexpr size_t kCanvasBytes =
    size_t{kCanvasWidth} * kCanvasHeight / Canvas::kPixelsPerWord * sizeof(uint64_t);

}  // namespace

// Memory straight from the system, not from the heap: it comes zeroed, is not written here, and
// a page of it is taken only when first drawn on. (calloc would clear a block of the heap.)
Canvas::Canvas()
    : pixels_(static_cast<uint64_t*>(mmap(nullptr, kCanvasBytes, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {
  if (pixels_ == MAP_FAILED) throw std::bad_alloc();
}

Canvas::~Canvas() {
  munmap(pixels_, kCanvasBytes);
}

void Canvas::ReadRow(int y, uint8_t* out) const {
  for (int i = 0; i < kWordsPerRow; ++i) {
    uint64_t word = WordAt(y * kWordsPerRow + i);
    for (int pixel = 0; pixel < kPixelsPerWord; ++pixel, word >>= kBitsPerPixel) {
      *out++ = static_cast<uint8_t>(word & kPixelMask);
    }
  }
}

void Canvas::FillRows(int first_y, int last_y, uint8_t colour) {
  const uint64_t word = (uint64_t{colour} & kPixelMask) * 0x1111111111111111u;
  // Row by row, so that the stores of a row unroll: relaxed stores are not merged into wider
  // ones, and the loop's own steps would otherwise outnumber them.
  for (int y = first_y; y <= last_y; ++y) {
    bool& drawn = drawn_rows_[static_cast<size_t>(y)];
    if (colour == 0 && !drawn) continue;  // colour 0 already
    drawn = colour != 0;
    uint64_t* const row = &pixels_[static_cast<size_t>(y * kWordsPerRow)];
#pragma GCC unroll 16
    for (int i = 0; i < kWordsPerRow; ++i) {
      std::atomic_ref<uint64_t>(row[i]).store(word, std::memory_order_relaxed);
    }
  }
}

void Canvas::MoveRowsUp(int first_y, int last_y, int by) {
  NoteDrawn(first_y - by, last_y);
  for (int i = first_y * kWordsPerRow; i < (last_y + 1) * kWordsPerRow; ++i) {
    StoreWord(i - by * kWordsPerRow, WordAt(i));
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
