#include "host/terminal/indexed_picture.h"

#include <algorithm>
#include <cstring>

#include "services/display/code_page_437.h"

namespace kelto {

void IndexedPicture::Fill(int x, int y, int columns, int rows, uint8_t colour) {
  const int left = std::max(x, 0);
  const int right = std::min(x + columns, width);
  for (int row = std::max(y, 0); row < std::min(y + rows, height); ++row) {
    if (left >= right) break;
    std::memset(&pixels[static_cast<size_t>(row * width + left)], colour,
                static_cast<size_t>(right - left));
  }
}

IndexedPicture ScaleCanvas(const DisplayState& screen, PixelSize size) {
  IndexedPicture picture;
  picture.width = size.width;
  picture.height = size.height;
  picture.pixels.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
  for (size_t i = 0; i < picture.palette.size(); ++i) {
    picture.palette[i] = RgbOfColourValue(screen.palette[i]);
  }
  // The source of each pixel: the canvas pixel under its centre.
  std::vector<int> source_x(static_cast<size_t>(size.width));
  for (int x = 0; x < size.width; ++x) {
    source_x[static_cast<size_t>(x)] = (2 * x + 1) * kCanvasWidth / (2 * size.width);
  }
  uint8_t row[kCanvasWidth];
  int last_source_y = -1;
  for (int y = 0; y < size.height; ++y) {
    uint8_t* out = &picture.pixels[static_cast<size_t>(y * size.width)];
    const int source_y = (2 * y + 1) * kCanvasHeight / (2 * size.height);
    if (source_y == last_source_y) {
      std::memcpy(out, out - size.width, static_cast<size_t>(size.width));
      continue;
    }
    last_source_y = source_y;
    screen.canvas.ReadRow(source_y, row);
    const int text_row = source_y / screen.cell_height + 1;
    if (text_row <= screen.rows) {
      for (int column = 1; column <= screen.columns; ++column) {
        if (IsBlankCharacter(screen.text.Get(text_row, column).character)) continue;
        std::memset(row + kCellWidth * (column - 1), kBackgroundColour, kCellWidth);
      }
    }
    for (int x = 0; x < size.width; ++x) out[x] = row[source_x[static_cast<size_t>(x)]] & 0x0F;
  }
  return picture;
}

}  // namespace kelto
