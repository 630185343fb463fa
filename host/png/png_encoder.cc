#include "host/png/png_encoder.h"

#include <zlib.h>

#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kelto {
namespace {

void AppendBigEndian(uint32_t value, std::string& out) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

void AppendChunk(std::string_view type, std::string_view data, std::string& out) {
  AppendBigEndian(static_cast<uint32_t>(data.size()), out);
  const size_t start = out.size();
  out += type;
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  AppendBigEndian(static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))),
                  out);
}

// The picture's colours as its palette: the clear one first, so that the transparency chunk
// is one byte, then the others by number.
struct PngPalette {
  std::array<uint8_t, 256> index_of{};
  std::vector<uint8_t> numbers;
  bool has_clear = false;
};

PngPalette PaletteOf(const PalettePicture& picture) {
  std::array<bool, 256> used{};
  for (const uint8_t number : picture.pixels) used[number] = true;
  PngPalette palette;
  if (picture.clear >= 0 && picture.clear < 256 && used[static_cast<size_t>(picture.clear)]) {
    palette.has_clear = true;
    palette.index_of[static_cast<size_t>(picture.clear)] = 0;
    palette.numbers.push_back(static_cast<uint8_t>(picture.clear));
    used[static_cast<size_t>(picture.clear)] = false;
  }
  for (size_t number = 0; number < used.size(); ++number) {
    if (!used[number]) continue;
    if (number >= picture.colours.size()) throw std::runtime_error("a pixel has no colour");
    palette.index_of[number] = static_cast<uint8_t>(palette.numbers.size());
    palette.numbers.push_back(static_cast<uint8_t>(number));
  }
  if (palette.numbers.empty()) palette.numbers.push_back(0);
  return palette;
}

int DepthFor(size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

}  // namespace

std::string PngOf(const PalettePicture& picture, int level) {
  const PngPalette palette = PaletteOf(picture);
  const int depth = DepthFor(palette.numbers.size());
  const size_t width = static_cast<size_t>(picture.width);
  const size_t row_bytes = 1 + (width * static_cast<size_t>(depth) + 7) / 8;
  std::vector<Bytef> rows(row_bytes * static_cast<size_t>(picture.height), 0);
  const int per_byte = 8 / depth;
  for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
    Bytef* row = &rows[y * row_bytes];  // row[0] == 0: no filter
    const uint8_t* in = &picture.pixels[y * width];
    if (depth == 8) {
      for (size_t x = 0; x < width; ++x) row[1 + x] = palette.index_of[in[x]];
      continue;
    }
    for (size_t x = 0; x < width; ++x) {
      const int shift = 8 - depth * (1 + static_cast<int>(x) % per_byte);
      row[1 + x / static_cast<size_t>(per_byte)] |=
          static_cast<Bytef>(palette.index_of[in[x]] << shift);
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, rows.data(),
                static_cast<uLong>(rows.size()), level) != Z_OK) {
    throw std::runtime_error("the picture cannot be compressed");
  }
  packed.resize(packed_size);

  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  AppendBigEndian(static_cast<uint32_t>(picture.width), header);
  AppendBigEndian(static_cast<uint32_t>(picture.height), header);
  header += static_cast<char>(depth);
  header += std::string("\x03\x00\x00\x00", 4);  // a palette, the standard methods, no interlace
  AppendChunk("IHDR", header, png);
  std::string colours;
  for (const uint8_t number : palette.numbers) {
    const Rgb colour = number < picture.colours.size() ? picture.colours[number] : Rgb{};
    colours += static_cast<char>(colour.red);
    colours += static_cast<char>(colour.green);
    colours += static_cast<char>(colour.blue);
  }
  AppendChunk("PLTE", colours, png);
  if (palette.has_clear) AppendChunk("tRNS", std::string(1, '\0'), png);
  AppendChunk("IDAT", packed, png);
  AppendChunk("IEND", "", png);
  return png;
}

}  // namespace kelto
