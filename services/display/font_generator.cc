// Builds the character fonts of the display from the console fonts of the system, at build
// time: every character of the standard PC character set (code page 437) is looked up through
// its Unicode code point in a PSF font, then in a second font for the glyphs the first lacks;
// the block elements that no font has are made here, exactly.
//
// Usage: font_generator OUTPUT.inc FONT14 FALLBACK14 FONT8 FALLBACK8 (PSF 1 or 2, gzip or not)
// The output defines kGlyphs14 and kGlyphs8 for font.cc to include.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/display/code_page_437.h"

namespace {

// Characters that fonts commonly hold under a neighbouring code point.
const std::map<char32_t, char32_t> kAlternatives = {
    {0x00DF, 0x03B2}, {0x00B5, 0x03BC}, {0x03A3, 0x2211}, {0x03C6, 0x0278}, {0x03B5, 0x2208},
    {0x2219, 0x00B7}, {0x03A9, 0x2126}, {0x25BA, 0x25B6}, {0x25C4, 0x25C0},
};

using Bitmap = std::vector<uint8_t>;  // one byte a pixel row, the leftmost pixel in bit 7

struct Font {
  std::string path;
  int height = 0;
  std::map<char32_t, Bitmap> glyphs;
};

std::vector<uint8_t> ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> bytes;
  std::array<uint8_t, 65536> chunk;
  for (;;) {
    const int count = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (count < 0) {
      gzclose(file);
      throw std::runtime_error("cannot read " + path);
    }
    if (count == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
  }
  gzclose(file);
  return bytes;
}

uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
         static_cast<uint32_t>(bytes.at(at + 3)) << 24;
}

// One UTF-8 sequence from `at`, or nothing at a malformed byte.
std::optional<char32_t> DecodeUtf8(const std::vector<uint8_t>& bytes, size_t& at) {
  const uint8_t lead = bytes.at(at++);
  int more = 0;
  char32_t point = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    more = 1;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3;
    point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < more; ++i) point = point << 6 | (bytes.at(at++) & 0x3F);
  return point;
}

Font ReadFont(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadGzip(path);
  Font font{path, 0, {}};
  size_t glyph_count = 0;
  size_t glyph_size = 0;
  size_t glyphs_at = 0;
  size_t table_at = 0;
  bool wide_table = false;
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    const uint8_t mode = bytes[2];
    if ((mode & 0x06) == 0) throw std::runtime_error(path + " has no Unicode table");
    glyph_count = (mode & 0x01) ? 512 : 256;
    glyph_size = bytes[3];
    font.height = bytes[3];
    glyphs_at = 4;
    wide_table = true;
  } else if (bytes.size() >= 32 && Little32(bytes, 0) == 0x864AB572) {
    const uint32_t flags = Little32(bytes, 12);
    if ((flags & 1) == 0) throw std::runtime_error(path + " has no Unicode table");
    glyphs_at = Little32(bytes, 8);
    glyph_count = Little32(bytes, 16);
    glyph_size = Little32(bytes, 20);
    font.height = static_cast<int>(Little32(bytes, 24));
    if (Little32(bytes, 28) != 8) throw std::runtime_error(path + " is not 8 pixels wide");
  } else {
    throw std::runtime_error(path + " is no PSF font");
  }
  if (glyph_size != static_cast<size_t>(font.height)) {
    throw std::runtime_error(path + " is not 8 pixels wide");
  }
  table_at = glyphs_at + glyph_count * glyph_size;

  // Each glyph's entry lists its code points, then sequences (not used here), then an end.
  size_t at = table_at;
  for (size_t glyph = 0; glyph < glyph_count && at < bytes.size(); ++glyph) {
    const Bitmap bitmap(bytes.begin() + static_cast<long>(glyphs_at + glyph * glyph_size),
                        bytes.begin() + static_cast<long>(glyphs_at + (glyph + 1) * glyph_size));
    bool in_sequence = false;
    for (;;) {
      if (wide_table) {
        const char32_t unit = bytes.at(at) | bytes.at(at + 1) << 8;
        at += 2;
        if (unit == 0xFFFF) break;
        if (unit == 0xFFFE) in_sequence = true;
        if (!in_sequence && unit != 0xFFFE) font.glyphs.emplace(unit, bitmap);
      } else {
        if (bytes.at(at) == 0xFF) {
          ++at;
          break;
        }
        if (bytes.at(at) == 0xFE) {
          ++at;
          in_sequence = true;
          continue;
        }
        const std::optional<char32_t> point = DecodeUtf8(bytes, at);
        if (point && !in_sequence) font.glyphs.emplace(*point, bitmap);
      }
    }
  }
  return font;
}

// The block elements and shades of code page 437, drawn exactly for a cell of `height` rows.
std::optional<Bitmap> MadeBlockElement(char32_t point, int height) {
  Bitmap bitmap(static_cast<size_t>(height), 0);
  const int half = height / 2;
  for (int y = 0; y < height; ++y) {
    uint8_t& row = bitmap[static_cast<size_t>(y)];
    switch (point) {
      case 0x2580:  // upper half
        row = y < half ? 0xFF : 0x00;
        break;
      case 0x2584:  // lower half
        row = y >= half ? 0xFF : 0x00;
        break;
      case 0x2588:  // full block
        row = 0xFF;
        break;
      case 0x258C:  // left half
        row = 0xF0;
        break;
      case 0x2590:  // right half
        row = 0x0F;
        break;
      case 0x2591:  // light shade: a quarter of the pixels
        row = y % 2 == 0 ? 0x22 : 0x88;
        break;
      case 0x2592:  // medium shade: half of them
        row = y % 2 == 0 ? 0x55 : 0xAA;
        break;
      case 0x2593:  // dark shade: three quarters
        row = y % 2 == 0 ? 0xDD : 0x77;
        break;
      default:
        return std::nullopt;
    }
  }
  return bitmap;
}

// A glyph of the 8 × 14 font squeezed into 8 rows, for the few characters no 8 × 8 font has.
Bitmap Squeezed(const Bitmap& tall, int height) {
  Bitmap bitmap(static_cast<size_t>(height), 0);
  const size_t tall_height = tall.size();
  for (size_t y = 0; y < bitmap.size(); ++y) {
    bitmap[y] = tall[(2 * y + 1) * tall_height / (2 * bitmap.size())];
  }
  return bitmap;
}

// `taller`, when given, is the font already built for taller cells: the last resort.
std::vector<Bitmap> BuildFont(const Font& first, const Font& second, int height,
                              const std::vector<Bitmap>* taller = nullptr) {
  for (const Font* font : {&first, &second}) {
    if (font->height != height) {
      throw std::runtime_error(font->path + " is not " + std::to_string(height) + " rows high");
    }
  }
  std::vector<Bitmap> result;
  std::string missing;
  for (int code = 0; code < 256; ++code) {
    const char32_t point = kelto::kCodePage437[static_cast<size_t>(code)];
    if (point == 0x0000 || point == 0x0020 || point == 0x00A0) {
      result.emplace_back(static_cast<size_t>(height), 0);
      continue;
    }
    std::optional<Bitmap> found;
    std::vector<char32_t> candidates = {point};
    if (const auto alternative = kAlternatives.find(point); alternative != kAlternatives.end()) {
      candidates.push_back(alternative->second);
    }
    for (const char32_t candidate : candidates) {
      for (const Font* font : {&first, &second}) {
        if (found) break;
        // Some fonts map a character to an empty glyph: that is a glyph they lack.
        const auto glyph = font->glyphs.find(candidate);
        const auto ink = [](const Bitmap& bitmap) {
          return std::any_of(bitmap.begin(), bitmap.end(), [](uint8_t row) { return row != 0; });
        };
        if (glyph != font->glyphs.end() && ink(glyph->second)) found = glyph->second;
      }
      if (!found) found = MadeBlockElement(candidate, height);
    }
    if (!found && taller != nullptr) found = Squeezed((*taller)[static_cast<size_t>(code)], height);
    if (!found) {
      char name[24];
      std::snprintf(name, sizeof name, " U+%04X (%02Xh)", static_cast<unsigned>(point),
                    static_cast<unsigned>(code));
      missing += name;
      found = Bitmap(static_cast<size_t>(height), 0);
    }
    result.push_back(*found);
  }
  if (!missing.empty()) {
    throw std::runtime_error("no " + std::to_string(height) + "-row font has" + missing);
  }
  return result;
}

void WriteTable(std::ofstream& out, const char* name, const std::vector<Bitmap>& glyphs,
                int height) {
  out << "constexpr std::array<std::array<uint8_t, " << height << ">, 256> " << name << " = {{\n";
  for (size_t code = 0; code < glyphs.size(); ++code) {
    out << "    {{";
    for (int y = 0; y < height; ++y) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", glyphs[code][static_cast<size_t>(y)]);
      out << (y == 0 ? "" : ", ") << hex;
    }
    out << "}},  // " << code << "\n";
  }
  out << "}};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s OUTPUT FONT14 FALLBACK14 FONT8 FALLBACK8\n", argv[0]);
    return 2;
  }
  try {
    const std::vector<Bitmap> tall = BuildFont(ReadFont(argv[2]), ReadFont(argv[3]), 14);
    const std::vector<Bitmap> short_cells =
        BuildFont(ReadFont(argv[4]), ReadFont(argv[5]), 8, &tall);
    std::ofstream out(argv[1]);
    out << "// Generated at build time from " << argv[2] << " and " << argv[3] << " (8 x 14),\n"
        << "// " << argv[4] << " and " << argv[5] << " (8 x 8). Do not edit.\n";
    WriteTable(out, "kGlyphs14", tall, 14);
    WriteTable(out, "kGlyphs8", short_cells, 8);
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "font_generator: %s\n", error.what());
    return 1;
  }
  return 0;
}
