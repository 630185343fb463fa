/*
 * Takes screens from the display's state to PNG files and back, in a temporary directory made anew
 * for each test. What is read back is compared with RenderScreen's picture of the same state or
 * with single known pixels. The last test does not call the writer itself but hands it to a
 * watcher of the display services.
 */
#include "host/png/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/png/png_reader.h"
#include "host/png/screenshots.h"
#include "services/display/display_services.h"

namespace kelto {
namespace {

class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a string it may change, which afterwards
    // holds the directory's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelto-png-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::filesystem::path directory_;
};

// Both modes come back as the display shows them: the canvas of sixteen colours, and a text
// screen of every character in every attribute.
TEST_F(PngFileTest, TheScreenComesBackPixelForPixel) {
  auto screen = std::make_unique<DisplayState>();
  for (int row = 1; row <= screen->rows; ++row) {
    for (int column = 1; column <= screen->columns; ++column) {
      // Both bytes wrap at 256. As 7 is odd, 256 successive values of `at` go through every
      // character and every attribute value.
      const int at = row * 80 + column;
      screen->text.Set(row, column, {static_cast<uint8_t>(at), static_cast<uint8_t>(at * 7)});
    }
  }
  WriteScreenPng(directory_ / "text.png", *screen);
  EXPECT_EQ(ReadPng(directory_ / "text.png").pixels, RenderScreen(*screen).pixels);
  screen->mode = kGraphicsMode;
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) screen->canvas.Set(x, y, (x * 3 + y * 5) % 16);
  }
  screen->palette[3] = 0x3F;
  WriteScreenPng(directory_ / "canvas.png", *screen);
  EXPECT_EQ(ReadPng(directory_ / "canvas.png").pixels, RenderScreen(*screen).pixels);
  // One colour takes a single bit a pixel, and every row but the first repeats the one above, so
  // the last pixel is reached through 349 copied rows.
  screen->canvas.Fill(1);
  WriteScreenPng(directory_ / "blue.png", *screen);
  EXPECT_EQ(ReadPng(directory_ / "blue.png").At(639, 349), (Rgb{0, 0, 170}));
}

TEST_F(PngFileTest, FailuresNameTheFile) {
  const std::filesystem::path missing = directory_ / "no-such-folder" / "a.png";
  auto screen = std::make_unique<DisplayState>();
  try {
    WriteScreenPng(missing, *screen);
    ADD_FAILURE() << "written";
  } catch (const std::runtime_error& error) {
    // The message has to name the place asked for, not the temporary file beside it that could not
    // be opened.
    EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos);
  }
  std::filesystem::path text = directory_ / "text.png";
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // it is read.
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
    // Earlier pixels stay, so picture n shows pixels 1 to n. The first must lack pixel 2, which
    // proves that it was taken at its own wait and not later.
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
