/*
 * Checks the PNG and the kitty commands made from an indexed picture by decoding them and
 * comparing the result with the source. Sample makes the same picture on every run; ReadBack walks
 * the PNG's chunks, checks each CRC, inflates the rows and rebuilds palette and pixels. The chunk
 * test joins the payloads of all commands before Base64Decoded and ReadBack see them, so the
 * cutting is tested along with the contents.
 */
#include "host/terminal/kitty_picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string_view>
#include <vector>

namespace kelto {
namespace {

// Gives out a byte as soon as eight bits are pending. "TQ==" holds 19 and 16, twelve bits 010011
// 010000: the first eight are 0x4D, the last four are dropped at '='.
std::string Base64Decoded(std::string_view text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const size_t value = digits.find(c);
    EXPECT_NE(value, std::string::npos);
    group = (group << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((group >> bits) & 0xFF);
    }
  }
  return bytes;
}

// char may be signed, and a byte such as 0x89 would then be widened with ones over the higher
// bytes, hence uint8_t first. The bytes 00 00 01 F7 give 503.
uint32_t BigEndian(std::string_view bytes, size_t at) {
  return (uint32_t{static_cast<uint8_t>(bytes[at])} << 24) |
         (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8) | static_cast<uint8_t>(bytes[at + 3]);
}

// Reads back a PNG as PngOf writes it: a palette of four or eight bits a pixel, rows
// unfiltered, a transparent entry after the sixteen colours.
IndexedPicture ReadBack(std::string_view png) {
  IndexedPicture picture;
  int depth = 0;
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1A\n", 8));
  std::string packed;
  size_t at = 8;
  // A chunk is 12 bytes longer than its data: length, type and CRC take four each.
  while (at + 12 <= png.size()) {
    const uint32_t length = BigEndian(png, at);
    const std::string_view type = png.substr(at + 4, 4);
    const std::string_view data = png.substr(at + 8, length);
    const uint32_t crc = BigEndian(png, at + 8 + length);
    // The CRC covers type and data but not the length field.
    EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4))
        << type;
    if (type == "IHDR") {
      picture.width = static_cast<int>(BigEndian(data, 0));
      picture.height = static_cast<int>(BigEndian(data, 4));
      depth = data[8];
      EXPECT_EQ(data.substr(9), std::string_view("\x03\x00\x00\x00", 4));
    } else if (type == "tRNS") {
      EXPECT_EQ(depth, 8);
      // Index 16 does not fit into four bits, so a transparent entry needs depth 8.
      EXPECT_EQ(data, std::string(16, '\xFF') + '\0');
    } else if (type == "PLTE") {
      EXPECT_EQ(data.size(), depth == 8 ? 51u : 48u);
      for (size_t i = 0; i < 16; ++i) {
        picture.palette[i] = {static_cast<uint8_t>(data[3 * i]),
                              static_cast<uint8_t>(data[3 * i + 1]),
                              static_cast<uint8_t>(data[3 * i + 2])};
      }
    } else if (type == "IDAT") {
      // The data of all IDAT chunks form one zlib stream, so they are joined before inflating.
      packed += data;
    }
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  const size_t width = static_cast<size_t>(picture.width);
  // A filter byte leads each row. Width 77 at four bits takes 1 + 39 = 40 bytes, the last half
  // byte unused.
  const size_t row_bytes = 1 + (depth == 8 ? width : (width + 1) / 2);
  std::vector<Bytef> rows(row_bytes * static_cast<size_t>(picture.height));
  uLongf size = rows.size();
  EXPECT_EQ(
      uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
      Z_OK);
  EXPECT_EQ(size, rows.size());
  for (int y = 0; y < picture.height; ++y) {
    const Bytef* row = &rows[static_cast<size_t>(y) * row_bytes];
    EXPECT_EQ(row[0], 0);
    for (int x = 0; x < picture.width; ++x) {
      if (depth == 8) {
        picture.pixels.push_back(row[1 + x]);
        continue;
      }
      const Bytef pair = row[1 + x / 2];
      picture.pixels.push_back(static_cast<uint8_t>(x % 2 == 0 ? pair >> 4 : pair & 0x0F));
    }
  }
  return picture;
}

IndexedPicture Sample(int width, int height) {
  IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  std::mt19937 random(1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.pixels.push_back(static_cast<uint8_t>(random() % 16));
    }
  }
  for (size_t i = 0; i < 16; ++i) {
    picture.palette[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i), 7};
  }
  return picture;
}

// Odd widths end a row in half a byte when two pixels share one; the clear pixel brings in the
// seventeenth entry.
TEST(PngOf, ThePictureComesBackPixelForPixel) {
  for (const int width : {1, 2, 77}) {
    IndexedPicture picture = Sample(width, 9);
    EXPECT_EQ(ReadBack(PngOf(picture)), picture) << width;
    picture.pixels[0] = kClearPixel;
    EXPECT_EQ(ReadBack(PngOf(picture)), picture) << width << ", a clear pixel";
  }
}

TEST(KittyPicture, OneImageIdInChunksOfAtMost4096) {
  const IndexedPicture picture = Sample(503, 377);  // noise: many chunks
  const std::string text = KittyPicture(picture, 77);
  std::string payload;
  size_t at = 0;
  int commands = 0;
  bool more = true;
  while (at < text.size()) {
    // `more` is what the command before announced; it starts true to let the first one in.
    ASSERT_TRUE(more) << "a command after the last";
    ASSERT_EQ(text.compare(at, 3, "\x1B_G"), 0);
    const size_t end = text.find("\x1B\\", at);
    ASSERT_NE(end, std::string::npos);
    const std::string command = text.substr(at + 3, end - at - 3);
    const size_t semicolon = command.find(';');
    ASSERT_NE(semicolon, std::string::npos);
    const std::string keys = command.substr(0, semicolon);
    if (commands == 0) {
      EXPECT_EQ(keys, "a=T,f=100,q=2,C=1,i=77,p=1,m=1");
    }
    more = keys.find("m=1") != std::string::npos;
    EXPECT_LE(command.size() - semicolon - 1, 4096u);
    payload += command.substr(semicolon + 1);
    ++commands;
    at = end + 2;
  }
  EXPECT_FALSE(more);
  // More than two, so that at least one command is neither first nor last.
  EXPECT_GT(commands, 2);
  EXPECT_EQ(ReadBack(Base64Decoded(payload)), picture);
  EXPECT_EQ(KittyDelete(77), "\x1B_Ga=d,d=I,q=2,i=77\x1B\\");
}

TEST(KittyPicture, ASmallPictureIsOneCommand) {
  const std::string text = KittyPicture(Sample(3, 2), 5);
  // Base64 padding cannot pass for this key: the digit before '=' ends in two zero bits, and 'm'
  // is 38, binary 100110.
  EXPECT_EQ(text.find("m="), std::string::npos);
  EXPECT_EQ(text.find("\x1B\\"), text.size() - 2);
}

}  // namespace
}  // namespace kelto
