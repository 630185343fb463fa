/*
 * Checks that a picture survives WritePng and ReadPng unchanged, that failures arrive as
 * std::runtime_error, and that a Screenshots watcher on a DisplayServices saves a file per key
 * wait and one at the end. The fixture gives each test its own temporary directory.
 */
#include "host/png/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/png/screenshots.h"
#include "services/display/display_services.h"

namespace kelto {
namespace {

class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelto-png-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::filesystem::path directory_;
};

TEST_F(PngFileTest, PictureComesBackPixelForPixel) {
  ScreenImage image;
  // The index is spread over three bytes, so no two pixels match and a shifted row shows: pixel
  // 70000, 0x11170, becomes {0x70, 0x11, 0x01}.
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                       static_cast<uint8_t>(i >> 16)};
  }
  WritePng(directory_ / "a.png", image);
  EXPECT_EQ(ReadPng(directory_ / "a.png").pixels, image.pixels);
}

TEST_F(PngFileTest, FailuresNameTheFile) {
  const std::filesystem::path missing = directory_ / "no-such-folder" / "a.png";
  try {
    WritePng(missing, ScreenImage{});
    ADD_FAILURE() << "written";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos);
  }
  std::filesystem::path text = directory_ / "text.png";
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // ReadPng opens it.
  std::ofstream(text) << "not a picture";
  EXPECT_THROW(ReadPng(text), std::runtime_error);
}

TEST_F(PngFileTest, ScreenshotsAreNamedByPageAndTheEnd) {
  auto state = std::make_unique<DisplayState>();
  DisplayServices display(*state);
  Screenshots shots(directory_, WriteScreenPng);
  display.set_watcher(&shots);
  display.TakeOver({}, nullptr);
  display.SetScreenMode(9);
  for (int page = 1; page <= 10; ++page) {
    // Page n draws at x = n before its wait, so page-01.png must still be black at 2.
    display.SetPixel(Int16::FromLong(page), 0, 1);
    display.KeyWaitBegins();
  }
  display.RestoreStartMode();
  EXPECT_EQ(ReadPng(directory_ / "page-01.png").At(1, 0), (Rgb{0, 0, 170}));
  EXPECT_EQ(ReadPng(directory_ / "page-01.png").At(2, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(ReadPng(directory_ / "page-10.png").At(10, 0), (Rgb{0, 0, 170}));
  // The last screen is the one before the text mode came back.
  EXPECT_EQ(ReadPng(directory_ / "exit.png").At(10, 0), (Rgb{0, 0, 170}));
}

}  // namespace
}  // namespace kelto
