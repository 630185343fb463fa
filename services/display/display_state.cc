#include "services/display/display_state.h"

namespace kelto {

void Canvas::FillRows(int first_y, int last_y, uint8_t colour) {
  for (int i = Index(0, first_y); i <= Index(kCanvasWidth - 1, last_y); ++i) {
    pixels_[i].store(colour, std::memory_order_relaxed);
  }
}

void Canvas::MoveRowsUp(int first_y, int last_y, int by) {
  for (int i = Index(0, first_y); i <= Index(kCanvasWidth - 1, last_y); ++i) {
    pixels_[i - by * kCanvasWidth].store(pixels_[i].load(std::memory_order_relaxed),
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
