// Draws kelto's icon for the desktop: `draw_icon SVG` writes the drawing, `draw_icon PNG SIZE`
// the picture of SIZE × SIZE pixels, both from the one design of window_icon.cc.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/png/png_encoder.h"
#include "host/window/window_icon.h"

namespace {

// Writes one rectangle for each set bit of the icon's rows, over a blue ground with rounded
// corners. A path that cannot be opened gives status 1, without a message.
int WriteSvg(const char* path) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!-- kelto: the letter K in the program's picture of bits, black cells (1) on the "
         "PC's blue (0). -->\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
         "viewBox=\"0 0 64 64\">\n"
         "  <rect width=\"64\" height=\"64\" rx=\"8\" fill=\"#0000aa\"/>\n"
         "  <g fill=\"#000000\">\n";
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      // The highest bit is the leftmost column: a row of 0x81 would draw columns 0 and 7 alone.
      if ((kelto::kIconRows[static_cast<size_t>(row)] & (0x80 >> column)) == 0) continue;
      out << "    <rect x=\"" << kelto::kIconLeft + kelto::kIconPlace * column << "\" y=\""
          << kelto::kIconTop + kelto::kIconPlace * row << "\" width=\"" << kelto::kIconCell
          << "\" height=\"" << kelto::kIconCell << "\"/>\n";
    }
  }
  out << "  </g>\n</svg>\n";
  return out.good() ? 0 : 1;
}

int WritePng(const char* path, int size) {
  // Three colours: the clear corners, the blue and the black.
  const std::vector<uint32_t> argb = kelto::WindowIconPixels(size);
  std::vector<uint8_t> numbers;
  for (const uint32_t pixel : argb) {
    // The clear test must come first, since a clear pixel's colour bits are zero too: 0 gives 0,
    // 0xFF000000 gives 2, and 0xFF0000AA gives 1.
    numbers.push_back(pixel == 0 ? 0 : (pixel & 0xFFFFFF) == 0 ? 2 : 1);
  }
  // Indexed by the numbers above. Clear and black share their RGB values but need entries of their
  // own, or the black cells would turn clear with the corners.
  const kelto::Rgb colours[] = {{0, 0, 0}, {0, 0, 0xAA}, {0, 0, 0}};
  try {
    const std::string png = kelto::PngOf(
        {.width = size, .height = size, .pixels = numbers, .colours = colours, .clear = 0},
        kelto::PngCompression::kSmallest);
    std::ofstream out(path, std::ios::binary);
    out << png;
    // A stream keeps its failure as state and does not throw by default, so this brings a failed
    // open to the handler that also reports the encoder's exceptions.
    if (!out.good()) throw std::runtime_error("cannot be written");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "draw_icon: %s: %s\n", path, error.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program's own name, so 2 means a path alone. Status 2 tells wrong usage from a
  // failed drawing's 1.
  if (argc == 2) return WriteSvg(argv[1]);
  if (argc == 3) return WritePng(argv[1], std::atoi(argv[2]));
  std::fprintf(stderr, "usage: draw_icon SVG | draw_icon PNG SIZE\n");
  return 2;
}
