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

namespace {

// The Unicode code point of each code page 437 character; 0 and FFh draw as blanks.
// clang-format off
constexpr std::array<char32_t, 256> kCodePage437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
// clang-format on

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
    const char32_t point = kCodePage437[static_cast<size_t>(code)];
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
