/*
 * Encodes an indexed picture as a PNG and wraps it in commands of the kitty graphics protocol.
 * PngOf packs the pixels into rows, compresses them with zlib and frames each part through
 * AppendChunk; KittyPicture turns those bytes into Base64 text and cuts it into commands. The
 * functions only build strings, and writing them to the terminal is left to the caller.
 */
#include "host/terminal/kitty_picture.h"

#include <zlib.h>

#include <stdexcept>
#include <string_view>
#include <vector>

namespace kelto {
namespace {

// Base64 text sent in one command at most, as the protocol asks.
constexpr size_t kChunk = 4096;

// Shifts put the highest byte first whatever the machine's own byte order, as PNG wants its
// numbers.
void AppendBigEndian(uint32_t value, std::string& out) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

void AppendChunk(std::string_view type, std::string_view data, std::string& out) {
  AppendBigEndian(static_cast<uint32_t>(data.size()), out);
  // The length before this point counts the data alone, while the checksum covers type and data,
  // so its start is noted after the length.
  const size_t start = out.size();
  out += type;
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  AppendBigEndian(static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))),
                  out);
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const uint32_t group = (uint32_t{static_cast<uint8_t>(bytes[at])} << 16) |
                           (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8) |
                           static_cast<uint8_t>(bytes[at + 2]);
    text += kDigits[group >> 18];
    text += kDigits[(group >> 12) & 0x3F];
    text += kDigits[(group >> 6) & 0x3F];
    text += kDigits[group & 0x3F];
  }
  const size_t left = bytes.size() - at;
  if (left > 0) {
    // One byte left gives two digits and two signs of padding, two bytes give three digits and
    // one: the single byte 'M' becomes TQ==.
    uint32_t group = uint32_t{static_cast<uint8_t>(bytes[at])} << 16;
    if (left == 2) group |= uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8;
    text += kDigits[group >> 18];
    text += kDigits[(group >> 12) & 0x3F];
    text += left == 2 ? kDigits[(group >> 6) & 0x3F] : '=';
    text += '=';
  }
  return text;
}

}  // namespace

std::string PngOf(const IndexedPicture& picture) {
  // Sixteen colours in four bits a pixel; the clear pixel, a seventeenth entry, needs eight.
  bool clear = false;
  for (const uint8_t colour : picture.pixels) clear = clear || colour == kClearPixel;
  const int depth = clear ? 8 : 4;
  const size_t width = static_cast<size_t>(picture.width);
  // Each row starts with a filter byte, and an odd width is rounded up to whole bytes: 5 pixels at
  // four bits take 1 + 3 bytes.
  const size_t row_bytes = 1 + (clear ? width : (width + 1) / 2);
  std::vector<Bytef> rows(row_bytes * static_cast<size_t>(picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    Bytef* row = &rows[static_cast<size_t>(y) * row_bytes];
    row[0] = 0;  // no filter: rows of a few colours compress best as they are
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t colour = picture.At(x, y);
      if (clear) {
        row[1 + x] = colour;
      } else {
        // The left pixel of a pair goes in the high half: colours 1 and 15 give 0x1F. The OR
        // relies on the rows starting as zeros.
        row[1 + x / 2] |= static_cast<Bytef>(x % 2 == 0 ? colour << 4 : colour);
      }
    }
  }
  // The bound leaves room for data that does not shrink; compress2 then sets packed_size to the
  // bytes it really wrote, and the string is cut to that.
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, rows.data(),
                static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("the picture cannot be compressed");
  }
  packed.resize(packed_size);

  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  AppendBigEndian(static_cast<uint32_t>(picture.width), header);
  AppendBigEndian(static_cast<uint32_t>(picture.height), header);
  header += static_cast<char>(depth);
  // The length is given because the zero bytes would otherwise end the string early.
  header += std::string("\x03\x00\x00\x00", 4);  // a palette, the standard methods
  AppendChunk("IHDR", header, png);
  std::string palette;
  for (const Rgb& colour : picture.palette) {
    palette += static_cast<char>(colour.red);
    palette += static_cast<char>(colour.green);
    palette += static_cast<char>(colour.blue);
  }
  // Index 16 needs a palette entry of its own, as PNG allows no pixel beyond the palette; its
  // colour is never seen.
  if (clear) palette += std::string(3, '\0');
  AppendChunk("PLTE", palette, png);
  if (clear) {
    // Every colour opaque, the clear pixel wholly transparent.
    AppendChunk("tRNS", std::string(16, '\xFF') + '\0', png);
  }
  AppendChunk("IDAT", packed, png);
  AppendChunk("IEND", "", png);
  return png;
}

std::string KittyPicture(const IndexedPicture& picture, uint32_t id) {
  const std::string text = Base64(PngOf(picture));
  // Placement 1 of the image: a new picture under the same id replaces the image and its place.
  std::string out = "\x1B_Ga=T,f=100,q=2,C=1,i=";
  out += std::to_string(id);
  out += ",p=1";
  // kChunk is a multiple of 4, so no Base64 group is split between commands. A text of 10000
  // characters goes out as 4096, 4096 and 1808, marked m=1, m=1 and m=0; one that fits a single
  // command carries no m.
  for (size_t at = 0; at < text.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= text.size();
    if (at > 0) out += "\x1B_G";
    if (!last) {
      out += at == 0 ? ",m=1" : "m=1";
    } else if (at > 0) {
      out += "m=0";
    }
    out += ';';
    out.append(text, at, kChunk);
    out += "\x1B\\";
  }
  return out;
}

std::string KittyDelete(uint32_t id) {
  // With q=2 the terminal sends no reply, which would otherwise arrive among the keys on its
  // input.
  std::string out = "\x1B_Ga=d,d=I,q=2,i=";
  out += std::to_string(id);
  out += "\x1B\\";
  return out;
}

}  // namespace kelto
