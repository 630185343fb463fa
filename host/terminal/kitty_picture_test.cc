/*
 * Checks the encoders by undoing their work: commands are taken apart at their escape sequences,
 * the payloads joined and decoded, and the PNG read back into pixels. These are compared with the
 * pixels that Shown works out straight from the picture, without any encoding. The pictures are
 * noise from a fixed seed, so that each run tests the same bytes.
 */
#include "host/terminal/kitty_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "host/png/png_reader.h"

namespace kelto {
namespace {

// `bits` counts the bits of `group` not yet written out; older ones are shifted up and masked
// away. For "TQ==" 19 and 16 make twelve bits, of which the upper eight are 0x4D and the last
// four, mere filling, are dropped at '='.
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

// The picture as a reader shows it: four bytes a pixel, the clear pixel transparent black.
std::vector<uint8_t> Shown(const IndexedPicture& picture) {
  std::vector<uint8_t> rgba;
  for (const uint8_t colour : picture.pixels) {
    // The clear pixel is tested first because 16 lies one past the end of the palette.
    const Rgb rgb = colour == kClearPixel ? Rgb{} : picture.palette[colour];
    rgba.insert(rgba.end(),
                {rgb.red, rgb.green, rgb.blue, colour == kClearPixel ? uint8_t{0} : uint8_t{255}});
  }
  return rgba;
}

// Reads back a PNG with libpng.
std::vector<uint8_t> ReadBack(std::string_view png, const IndexedPicture& expected) {
  const RgbaPicture picture = DecodePng(png);
  EXPECT_EQ(picture.width, expected.width);
  EXPECT_EQ(picture.height, expected.height);
  return picture.rgba;
}

// Uses only the colours 0 to 15; a test that wants a clear pixel sets it itself. The sixteen
// palette entries all differ, so a wrong colour number shows up as a wrong colour.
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

TEST(PngOf, ThePictureComesBackPixelForPixel) {
  for (const int width : {1, 2, 77}) {
    IndexedPicture picture = Sample(width, 9);
    EXPECT_EQ(ReadBack(PngOf(picture), picture), Shown(picture)) << width;
    // The second round adds the number 16, which does not fit into four bits as the others do.
    picture.pixels[0] = kClearPixel;
    EXPECT_EQ(ReadBack(PngOf(picture), picture), Shown(picture)) << width << ", a clear pixel";
  }
}

// Noise of sixteen colours holds four bits a pixel that no compression can save: 503 × 377 pixels
// are some 95,000 bytes, or over 120,000 Base64 digits, far more than the two chunks the test must
// exceed.
TEST(KittyPicture, OneImageIdInChunksOfAtMost4096) {
  const IndexedPicture picture = Sample(503, 377);  // noise: many chunks
  const std::string text = KittyPicture(picture, 77);
  std::string payload;
  size_t at = 0;
  int commands = 0;
  bool more = true;
  while (at < text.size()) {
    // `more` holds the flag of the command before, so a command that follows one without m=1 fails
    // here.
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
  EXPECT_GT(commands, 2);
  // The payloads are decoded only once joined, since together they are one Base64 text.
  EXPECT_EQ(ReadBack(Base64Decoded(payload), picture), Shown(picture));
  EXPECT_EQ(KittyDelete(77), "\x1B_Ga=d,d=I,q=2,i=77\x1B\\");
}

TEST(KittyPicture, ASmallPictureIsOneCommand) {
  const std::string text = KittyPicture(Sample(3, 2), 5);
  EXPECT_EQ(text.find("m="), std::string::npos);
  // The first terminator found is also the end of the text, so there is just one command.
  EXPECT_EQ(text.find("\x1B\\"), text.size() - 2);
}

}  // namespace
}  // namespace kelto
