// Screenshots of whole viewings: the pictures of the pages and the last screen, read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/png/png_reader.h"
#include "services/display/font.h"
#include "tests/page_picture.h"
#include "tests/program_run.h"

namespace kelto::testing {
namespace {

// Runs the program on a small known file in a temporary folder and compares the PNG files it
// leaves there with values worked out independently here. The fixture writes the file and keeps
// its bytes in data_, View feeds the file's name and 58 keys to one run, and the tests then read
// single pixels back. The exit code is asserted before a picture is opened, since a failed run may
// have left none. Tests that need other arguments call RunProgram themselves, because View sets
// its own.
constexpr Rgb kWhite{255, 255, 255};

class ScreenshotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("standard.nam", "");
    std::filesystem::create_directory(shots());
    // The step 37 is odd, so the bytes pass through all 256 values before repeating: 11, 48, 85
    // and so on. A bit or byte drawn in the wrong place is thus likely to show.
    for (int i = 0; i < 572; ++i) data_.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    folder_.Write("data.bin", data_);
  }
  std::filesystem::path shots() const { return folder_.path() / "shots"; }
  ProgramResult View(ProgramOptions options = {}) {
    // This replaces whatever arguments the caller passed; the other options are kept.
    options.arguments = {"--display=none", "--screenshots=shots"};
    return RunProgram(folder_.path(), NameAndKeys("data.bin", 58), options);
  }
  // Whether the picture holds `text` in white on black from cell (row, column) on.
  static ::testing::AssertionResult ShowsText(const ScreenImage& image, int row, int column,
                                              std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const Glyph& glyph = GlyphOf(static_cast<uint8_t>(text[i]));
      for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 8; ++x) {
          // Rows and columns count from 1, in cells of 8 x 14 pixels: row 23, column 23 starts at
          // x = 176, y = 308.
          const int px = 8 * (column - 1 + static_cast<int>(i)) + x;
          const int py = 14 * (row - 1) + y;
          const bool ink = (glyph[static_cast<size_t>(y)] & (0x80 >> x)) != 0;
          // Background pixels are compared too, so leftovers of an earlier picture inside the
          // cells fail the check as missing ink does.
          if (image.At(px, py) != (ink ? kWhite : kBlack)) {
            return ::testing::AssertionFailure() << "pixel " << px << "," << py;
          }
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  TemporaryDirectory folder_;
  std::string data_;
};

TEST_F(ScreenshotsTest, FirstPageShowsEveryVisibleBitInItsCell) {
  const ProgramResult result = View();
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  for (int page = 1; page <= 58; ++page) {
    char name[16];
    std::snprintf(name, sizeof name, "page-%02d.png", page);
    EXPECT_TRUE(std::filesystem::exists(shots() / name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(shots() / "page-59.png"));
  EXPECT_TRUE(std::filesystem::exists(shots() / "exit.png"));

  // Bytes 12 and on; the second line of bytes covers the first.
  const ScreenImage page = ReadPng(shots() / "page-01.png");
  int cells_checked = 0;
  for (int i = 12; i <= 572; ++i) {
    const int line = (i - 1) / 11;
    const int top = 1 + 4 * (line - 1);
    const int pen_x = 10 + 24 * ((i - 1) % 11);
    const uint8_t value = static_cast<uint8_t>(data_[static_cast<size_t>(i - 1)]);
    for (int b = 0; b < 8; ++b) {
      const Rgb want = (value >> b & 1) != 0 ? kBlack : kBlue;
      // Bit 0 is the rightmost cell: for byte 12 it covers x = 34 to 36, and bit 7 covers 13 to
      // 15.
      for (int x = pen_x + 24 - 3 * b; x <= pen_x + 26 - 3 * b; ++x) {
        for (int y = top; y < top + 4; ++y) {
          ASSERT_EQ(page.At(x, y), want) << "byte " << i << " bit " << b << " at " << x << "," << y;
        }
      }
      ++cells_checked;
    }
  }
  EXPECT_EQ(cells_checked, 561 * 8);
  // With the texts on standard output, nothing else is on the screen.
  for (const auto& [x, y] : {std::pair{12, 100}, {277, 100}, {100, 0}, {100, 205}, {300, 315}}) {
    EXPECT_EQ(page.At(x, y), kBlack) << x << "," << y;
  }
  // Past the end of the file the bytes are zero: all blue.
  const ScreenImage second = ReadPng(shots() / "page-02.png");
  // The first and last pixels of the bits' area, its opposite corners.
  EXPECT_EQ(second.At(13, 1), kBlue);
  EXPECT_EQ(second.At(276, 204), kBlue);
}

TEST_F(ScreenshotsTest, TextsAreOnTheScreenWhenOutputIsTheConsole) {
  ProgramOptions options;
  options.output_to_null = true;
  const ProgramResult result = View(options);
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  const ScreenImage page = ReadPng(shots() / "page-01.png");
  EXPECT_TRUE(ShowsText(page, 23, 23, "Press any key to Continue: "));
  // The prompt's 27 characters fill x = 176 to 391, so these are the pixels just before and just
  // after it.
  EXPECT_EQ(page.At(175, 315), kBlack);
  EXPECT_EQ(page.At(392, 315), kBlack);
  const ScreenImage last = ReadPng(shots() / "exit.png");
  EXPECT_TRUE(ShowsText(last, 1, 1, "End of File!!"));
  // The last page lies past the end of the file, so this pixel was blue until the screen was
  // cleared.
  EXPECT_EQ(last.At(13, 1), kBlack) << "the page was cleared first";
}

TEST_F(ScreenshotsTest, MissingDirectoryIsMadeWithItsParents) {
  ProgramOptions options;
  // Neither directory exists yet, unlike the one the fixture makes.
  options.arguments = {"--display=none", "--screenshots=new/pictures"};
  const ProgramResult result = RunProgram(folder_.path(), NameAndKeys("data.bin", 58), options);
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  const std::filesystem::path made = folder_.path() / "new" / "pictures";
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(made)) {
    EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
    ++pictures;
  }
  EXPECT_EQ(pictures, 59) << "58 pages and the last screen";
  EXPECT_TRUE(std::filesystem::exists(made / "exit.png"));
}

TEST_F(ScreenshotsTest, BadCommandLinesStopBeforeAnythingHappens) {
  const struct {
    std::vector<std::string> arguments;
    std::string named;
  } cases[] = {
      {{"--screenshots=data.bin/below"}, "data.bin"},
      {{"--screenshots=data.bin"}, "data.bin"},
      {{"--display=window"}, "window"},
      {{"--display=terminal"}, "terminal"},
      {{"--display=bogus"}, "bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    ProgramOptions options;
    options.arguments = c.arguments;
    // No file has this name beforehand, so finding one afterwards would mean that the run had gone
    // on to the viewing.
    const ProgramResult result = RunProgram(folder_.path(), NameAndKeys("new.bin", 58), options);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find(c.named), std::string::npos) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "new.bin"));
  }
  EXPECT_TRUE(std::filesystem::is_empty(shots()));
}

}  // namespace
}  // namespace kelto::testing
