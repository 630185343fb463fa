/*
 * Checks PngOf by decoding its output with libpng and comparing every pixel with the one worked
 * out straight from the colour table. Depth and colour type do not show in decoded pixels, so they
 * are read from their fixed places in the header.
 */
#include "host/png/png_encoder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/png/png_reader.h"

namespace kelto {
namespace {

// Red and green add up to 255, an odd number, so they are never equal: no colour here is a grey,
// and these pictures keep their palette.
std::vector<Rgb> Colours(int count) {
  std::vector<Rgb> colours;
  for (int i = 0; i < count; ++i) {
    colours.push_back(
        {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
  }
  return colours;
}

// Pixels of `used` colour numbers in turn, spread over the numbers of a palette of 256.
std::vector<uint8_t> Pixels(int width, int height, int used) {
  std::vector<uint8_t> pixels;
  // Worked from left to right: the remainder, then times 3. Seven shares no factor with the counts
  // tested, so every remainder turns up; with 3 in use the numbers are 0, 3 and 6, and with 80 the
  // highest is 237, still a byte.
  for (int i = 0; i < width * height; ++i) pixels.push_back(static_cast<uint8_t>(i * 7 % used * 3));
  return pixels;
}

// A clear pixel keeps its colour and loses only its opacity, as the writer stores both. A `clear`
// of -1 matches no number.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& pixels, const std::vector<Rgb>& colours,
                              int clear) {
  std::vector<uint8_t> rgba;
  for (const uint8_t number : pixels) {
    const Rgb rgb = colours[number];
    rgba.insert(rgba.end(),
                {rgb.red, rgb.green, rgb.blue, number == clear ? uint8_t{0} : uint8_t{255}});
  }
  return rgba;
}

int DepthOf(const std::string& png) {
  // The depth follows 8 bytes of signature, 4 of length, 4 of type and 4 each of width and height.
  return png.at(24);
}

TEST(PngOf, TheFewestBitsThatHoldTheColoursItShows) {
  const std::vector<Rgb> colours = Colours(256);
  const struct {
    int used;
    int depth;
  } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {80, 8}};
  for (const auto& c : cases) {
    // At 1 bit a pixel, all of these widths but 640 end in a byte only partly filled.
    for (const int width : {1, 7, 9, 77, 640}) {
      SCOPED_TRACE(std::to_string(c.used) + " colours, " + std::to_string(width) + " wide");
      const std::vector<uint8_t> pixels = Pixels(width, 100, c.used);
      for (const PngCompression compression :
           {PngCompression::kScreen, PngCompression::kSmallest}) {
        const std::string png = PngOf({width, 100, pixels, colours}, compression);
        EXPECT_EQ(DepthOf(png), c.depth);
        const RgbaPicture read = DecodePng(png);
        EXPECT_EQ(read.width, width);
        EXPECT_EQ(read.height, 100);
        EXPECT_EQ(read.rgba, Expected(pixels, colours, -1));
      }
    }
  }
}

TEST(PngOf, AClearNumberIsWhollyTransparentAndCountsAsAColour) {
  const std::vector<Rgb> colours = Colours(17);
  std::vector<uint8_t> pixels = {3, 3, 16, 3, 5, 16};
  std::string png = PngOf({3, 2, pixels, colours, 16}, PngCompression::kSmallest);
  // The numbers 3, 5 and 16 make three colours, one too many for a single bit.
  EXPECT_EQ(DepthOf(png), 2);
  EXPECT_EQ(DecodePng(png).rgba, Expected(pixels, colours, 16));
  // Unused, it takes no place in the palette.
  pixels = {3, 3, 3, 3, 5, 3};
  png = PngOf({3, 2, pixels, colours, 16}, PngCompression::kSmallest);
  EXPECT_EQ(DepthOf(png), 1);
  EXPECT_EQ(png.find("tRNS"), std::string::npos);
  EXPECT_EQ(DecodePng(png).rgba, Expected(pixels, colours, 16));
}

// Colours that the bits of a grey say exactly are written as greys, without a palette chunk;
// a grey between those steps, or a colour, keeps the palette.
TEST(PngOf, GreysThatTheDepthSaysNeedNoPalette) {
  // Black and grey alone take 1 bit, which cannot say 170; with white there are three colours and
  // 2 bits, where 170 is 2 steps of 85. The five greys take 4 bits, as 1, 2, 0, 15 and 10 steps of
  // 17.
  const Rgb black{0, 0, 0}, white{255, 255, 255}, grey{170, 170, 170}, blue{0, 0, 170};
  const struct {
    std::vector<Rgb> colours;
    bool greys;
  } cases[] = {
      {{black, white}, true},        {{white, black}, true},
      {{black, grey}, false},        {{black, grey, white}, true},
      {{black, blue, white}, false}, {{{17, 17, 17}, {34, 34, 34}, black, white, grey}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours.size());
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 70; ++i) pixels.push_back(static_cast<uint8_t>(i * 7 % c.colours.size()));
    const std::string png = PngOf({10, 7, pixels, c.colours}, PngCompression::kScreen);
    EXPECT_EQ(png.at(25), c.greys ? 0 : 3);  // the colour type
    EXPECT_EQ(png.find("PLTE") == std::string::npos, c.greys);
    EXPECT_EQ(DecodePng(png).rgba, Expected(pixels, c.colours, -1));
  }
}

TEST(PngOf, ANumberWithoutAColourIsRefused) {
  const std::vector<Rgb> colours = Colours(4);
  // Four colours go with the numbers 0 to 3, so 4 is the first without one.
  const std::vector<uint8_t> pixels = {1, 4};
  EXPECT_THROW(PngOf({2, 1, pixels, colours}, PngCompression::kScreen), std::runtime_error);
}

}  // namespace
}  // namespace kelto
