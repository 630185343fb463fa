/*
 * Makes a picture of palette numbers from the screen's canvas at a requested size. ScaleCanvas
 * copies the palette, gets the canvas from CanvasBesideTexts with the cells under characters
 * blanked, and scales that. Pixels stay numbers throughout and take their colours from the palette
 * stored with them.
 */
#include "host/terminal/indexed_picture.h"

#include <algorithm>
#include <cstring>

#include "host/kit/scaled_copy.h"
#include "services/display/code_page_437.h"

namespace kelto {

void IndexedPicture::Fill(int x, int y, int columns, int rows, uint8_t colour) {
  // Clips to the picture: x = -2 with 5 columns fills columns 0 to 2.
  const int left = std::max(x, 0);
  const int right = std::min(x + columns, width);
  for (int row = std::max(y, 0); row < std::min(y + rows, height); ++row) {
    // Without this a negative width would become a huge size_t in memset.
    if (left >= right) break;
    std::memset(&pixels[static_cast<size_t>(row * width + left)], colour,
                static_cast<size_t>(right - left));
  }
}

std::vector<uint8_t> CanvasBesideTexts(const DisplayState& screen) {
  std::vector<uint8_t> canvas(static_cast<size_t>(kCanvasWidth * kCanvasHeight));
  DrawCanvasPicture(screen, ColourNumbers().canvas, canvas.data(), kCanvasWidth);
  const int cell_height = std::max<int>(1, screen.cell_height);
  for (int row = 1; row <= screen.rows; ++row) {
    const int top = (row - 1) * cell_height;
    // The canvas may end inside a text row; a row wholly below it gets an empty range.
    const int bottom = std::min(row * cell_height, kCanvasHeight);
    for (int column = 1; column <= std::min<int>(screen.columns, kCanvasWidth / kCellWidth);
         ++column) {
      // Blank cells keep their canvas pixels.
      if (IsBlankCharacter(screen.text.Get(row, column).character)) continue;
      for (int y = top; y < bottom; ++y) {
        std::memset(&canvas[static_cast<size_t>(y * kCanvasWidth + (column - 1) * kCellWidth)],
                    kBackgroundColour, kCellWidth);
      }
    }
  }
  return canvas;
}

IndexedPicture ScaleCanvas(const DisplayState& screen, PixelSize size) {
  IndexedPicture picture;
  picture.width = size.width;
  picture.height = size.height;
  // Widened before multiplying, so the product is not limited to int.
  picture.pixels.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
  for (size_t i = 0; i < picture.palette.size(); ++i) {
    picture.palette[i] = RgbOfColourValue(screen.palette[i]);
  }
  const std::vector<uint8_t> canvas = CanvasBesideTexts(screen);
  CopyScaled(canvas.data(), kCanvasWidth, {0, 0, kCanvasWidth, kCanvasHeight},
             {0, 0, size.width, size.height}, picture.pixels.data(), size.width,
             Sampling::kUnderCentre);
  return picture;
}

}  // namespace kelto
