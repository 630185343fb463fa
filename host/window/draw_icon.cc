// Draws kelto's icon for the desktop: `draw_icon SVG` writes the drawing, `draw_icon PNG SIZE`
// the picture of SIZE × SIZE pixels, both from the one design of window_icon.cc.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/window/window_icon.h"

namespace {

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
  const std::vector<uint32_t> pixels = kelto::WindowIconPixels(size);
  std::vector<png_byte> rgba;
  for (const uint32_t argb : pixels) {
    rgba.push_back(static_cast<png_byte>(argb >> 16));
    rgba.push_back(static_cast<png_byte>(argb >> 8));
    rgba.push_back(static_cast<png_byte>(argb));
    rgba.push_back(static_cast<png_byte>(argb >> 24));
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "draw_icon: %s: %s\n", path, image.message);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return WriteSvg(argv[1]);
  if (argc == 3) return WritePng(argv[1], std::atoi(argv[2]));
  std::fprintf(stderr, "usage: draw_icon SVG | draw_icon PNG SIZE\n");
  return 2;
}
