/*
 * Encodes an image with one blue pixel row at its top in both protocols and checks how the bytes
 * begin and end, since a terminal would go on waiting for the end of an unfinished sequence.
 */
#include "host/terminal/pixel_picture.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

TEST(PixelPicture, SixelAndKittyPicturesAreWholeSequences) {
  ScreenImage image;
  for (int x = 0; x < ScreenImage::kWidth; ++x) image.pixels[static_cast<size_t>(x)] = {0, 0, 170};
  PixelPicture sixel(PictureProtocol::kSixel);
  const std::string sixels = sixel.Encode(image, 40, 15, 10, 20);
  ASSERT_GT(sixels.size(), 4u);
  EXPECT_EQ(sixels.substr(0, 2), "\x1BP");
  EXPECT_EQ(sixels.substr(sixels.size() - 2), "\x1B\\");

  PixelPicture kitty(PictureProtocol::kKitty);
  const std::string picture = kitty.Encode(image, 40, 15, 10, 20);
  EXPECT_EQ(picture.substr(0, 7), "\x1B_Ga=T,");
  // The cells passed to Encode, filled in for %4 and %5.
  EXPECT_NE(picture.find("c=40,r=15"), std::string::npos);
  EXPECT_EQ(picture.substr(picture.size() - 8), "\x1B_Gm=0\x1B\\");
}

}  // namespace
}  // namespace kelto
