// The program in the terminals people have, under a private X server: xterm with sixel graphics
// at two sizes and kitty with its graphics and keyboard protocols. Started by typing its name
// and Enter in the terminal's shell, it must show page 1 bit cell for bit cell as its own
// screenshot has it, turn one page a key, read a name typed with a Backspace as it reads, and
// leave the shell usable, "End of File!!" on the normal screen and the cursor style as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "host/png/png_reader.h"
#include "tests/page_picture.h"
#include "tests/terminal_window.h"
#include "tests/viewing_folder.h"

namespace kelto::testing {
namespace {

constexpr int kPages = 58;

// Where a picture of the page lies in the window, and how its bit cells compare with the
// program's own picture of it.
struct PageOnScreen {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int cells = 0;
  int wrong_cells = 0;
  int stray_pixels = 0;  // in the bits' area, pixels of no colour of the PC's
  std::string first_wrong;
};

// The bit cells of a page: byte j of a line, bit k, line m at x = 13 + 24j + 3k, y = 1 + 4m.
constexpr int kBitCellsLeft = 13;
constexpr int kBitCellsTop = 1;
constexpr int kBitCellsRight = 13 + 24 * 11;  // one past
constexpr int kBitCellsBottom = 1 + 4 * 51;

// Each bit cell sampled at its centre, where the nearest neighbour scaling of the picture
// keeps the cell's own colour; the picture is where the window shows something else than the
// terminal's background.
PageOnScreen ReadPage(const WindowPicture& window, int border, const ScreenImage& expected) {
  PageOnScreen page;
  int right = -1;
  int bottom = -1;
  page.left = window.width;
  page.top = window.height;
  for (int y = border; y < window.height - border; ++y) {
    for (int x = border; x < window.width - border; ++x) {
      if (window.At(x, y) == kTerminalBackground) continue;
      page.left = std::min(page.left, x);
      page.top = std::min(page.top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return page;
  page.width = right + 1 - page.left;
  page.height = bottom + 1 - page.top;
  const auto shown = [&](double x, double y) {
    return window.At(page.left + static_cast<int>(x * page.width / kCanvasWidth),
                     page.top + static_cast<int>(y * page.height / kCanvasHeight));
  };
  for (int y = kBitCellsTop; y < kBitCellsBottom; y += 4) {
    for (int x = kBitCellsLeft; x < kBitCellsRight; x += 3) {
      ++page.cells;
      const Rgb want = expected.At(x + 1, y + 1);
      const Rgb got = NearestPcColour(shown(x + 1.5, y + 2.0));
      if (got == want) continue;
      if (page.wrong_cells++ == 0) {
        page.first_wrong = "cell at " + std::to_string(x) + ", " + std::to_string(y);
      }
    }
  }
  // A flat picture: every pixel of the bits' area one of the palette's colours (a sixel
  // terminal keeps them in percents: one step off).
  const int x_end = page.left + kBitCellsRight * page.width / kCanvasWidth;
  const int y_end = page.top + kBitCellsBottom * page.height / kCanvasHeight;
  for (int y = page.top + kBitCellsTop * page.height / kCanvasHeight; y < y_end; ++y) {
    for (int x = page.left + kBitCellsLeft * page.width / kCanvasWidth; x < x_end; ++x) {
      const Rgb pixel = window.At(x, y);
      const Rgb nearest = NearestPcColour(pixel);
      if (std::abs(pixel.red - nearest.red) > 2 || std::abs(pixel.green - nearest.green) > 2 ||
          std::abs(pixel.blue - nearest.blue) > 2) {
        ++page.stray_pixels;
      }
    }
  }
  return page;
}

std::string Describe(const PageOnScreen& page) {
  std::ostringstream text;
  text << "picture " << page.width << " x " << page.height << " at " << page.left << ", "
       << page.top << "; " << page.wrong_cells << " of " << page.cells << " cells wrong ("
       << page.first_wrong << "), " << page.stray_pixels << " stray pixels";
  return text.str();
}

// The number that the first byte of a page's first line of bits shows: the viewed file holds
// each page's number there (byte 12 of its block, drawn over the first line).
int PageNumberShown(const WindowPicture& window, const PageOnScreen& where) {
  int number = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const double x = kBitCellsLeft + 3 * bit + 1.5;
    const Rgb colour =
        NearestPcColour(window.At(where.left + static_cast<int>(x * where.width / kCanvasWidth),
                                  where.top + 3 * where.height / kCanvasHeight));
    number = number * 2 + (colour == kBlack ? 1 : 0);
  }
  return number;
}

class RealTerminalTest : public ViewingFolderTest {
 protected:
  void SetUp() override {
    ViewingFolderTest::SetUp();
    if (!server_.started()) GTEST_SKIP() << "Xvfb cannot start here";
    // Page 1 of many patterns; byte 12 of every block its page's number.
    std::string bytes(kPages * kPageSize, '\0');
    std::mt19937 random(7);
    for (size_t i = 0; i < kPageSize; ++i) bytes[i] = static_cast<char>(random());
    for (int page = 1; page <= kPages; ++page) {
      bytes[static_cast<size_t>(page - 1) * kPageSize + 11] = static_cast<char>(page);
    }
    folder_.Write("data.bin", bytes);
  }

  std::filesystem::path Shot(int page) const {
    const std::string number = (page < 10 ? "0" : "") + std::to_string(page);
    return folder_.path() / "shots" / ("page-" + number + ".png");
  }

  // Types a command in the shell and waits for the file it writes.
  std::string Command(const TerminalWindow& terminal, const std::string& command,
                      const std::string& file) {
    terminal.Type(command + "\n");
    EXPECT_TRUE(AwaitTrue([&] { return !folder_.Read(file).empty(); }, std::chrono::minutes(1)))
        << command;
    return folder_.Read(file);
  }

  // A whole viewing, as the file header tells. The terminal's text area lies `border` pixels
  // inside its window; a sixel terminal scrolls when a picture reaches its last row, and has
  // a largest picture of its own.
  struct Terminal {
    TerminalWindow::Options options;
    int border = 0;
    bool sixel = false;
    int largest_width = 1 << 20;
    int largest_height = 1 << 20;
  };
  void View(const Terminal& kind);

  XServer server_;
};

void RealTerminalTest::View(const Terminal& kind) {
  const TerminalWindow::Options& options = kind.options;
  ASSERT_TRUE(TerminalWindow::Installed(options.kind))
      << "the terminal is not installed: scripts/setup-debian.sh installs it";
  TerminalWindow terminal(server_, folder_.path(), options);
  ASSERT_TRUE(terminal.AwaitWindow());
  // The shell reads what is typed once it has started: typed again until it has.
  ASSERT_TRUE(AwaitTrue(
      [&] {
        terminal.Type("touch ready\n");
        return AwaitTrue([&] { return std::filesystem::exists(folder_.path() / "ready"); },
                         std::chrono::seconds(3));
      },
      std::chrono::minutes(1)));
  // A cursor style that nothing sets by itself: it must be there again at the end.
  Command(terminal, "printf '\\033[4 q'; stty -g > stty.before", "stty.before");

  // Enter is let go only once the program shows its screen, as by a hand slower than the
  // program's start: the letting go is no key of the program's.
  terminal.Type("kelto --screenshots=shots; echo $? > kelto.exit");
  terminal.KeyDown("Return");
  ASSERT_TRUE(
      AwaitTrue([&] { return terminal.Picture().At(6, 6) == kBlack; }, std::chrono::minutes(1)))
      << "no start screen";
  terminal.KeyUp("Return");
  terminal.Type("data.binx");
  terminal.Key("BackSpace");
  terminal.Key("Return");

  ASSERT_TRUE(AwaitTrue([&] { return std::filesystem::exists(Shot(1)); }, std::chrono::minutes(1)))
      << "no page 1";
  const ScreenImage page_one = ReadPng(Shot(1));
  PageOnScreen page;
  const bool matched = AwaitTrue(
      [&] {
        page = ReadPage(terminal.Picture(), kind.border, page_one);
        return page.cells > 0 && page.wrong_cells == 0;
      },
      std::chrono::minutes(1));
  ASSERT_TRUE(matched) << Describe(page);
  EXPECT_EQ(page.cells, 11 * 8 * 51);
  EXPECT_EQ(page.stray_pixels, 0) << Describe(page);
  // The 4:3 of the PC's display, as large as the terminal's cells and its own limits allow.
  const WindowPicture window = terminal.Picture();
  const int cell_width = (window.width - 2 * kind.border) / options.columns;
  const int cell_height = (window.height - 2 * kind.border) / options.rows;
  const int room_width = std::min(options.columns * cell_width, kind.largest_width);
  const int room_height =
      std::min((options.rows - (kind.sixel ? 1 : 0)) * cell_height, kind.largest_height);
  EXPECT_NEAR(static_cast<double>(page.width) / page.height, 4.0 / 3.0, 0.01) << Describe(page);
  EXPECT_LE(page.width, room_width) << Describe(page);
  EXPECT_LE(page.height, room_height) << Describe(page);
  EXPECT_TRUE(page.width >= room_width - 1 || page.height >= room_height - 1)
      << Describe(page) << "; room " << room_width << " x " << room_height;

  // One key, one page: the next one on the screen, and no further one drawn.
  for (int next = 2; next <= 3; ++next) {
    terminal.Key("space");
    ASSERT_TRUE(
        AwaitTrue([&] { return std::filesystem::exists(Shot(next)); }, std::chrono::minutes(1)))
        << "no page " << next;
    int shown = 0;
    EXPECT_TRUE(AwaitTrue(
        [&] {
          const WindowPicture window = terminal.Picture();
          shown = PageNumberShown(window, ReadPage(window, kind.border, page_one));
          return shown == next;
        },
        std::chrono::minutes(1)))
        << "page " << shown << " shown for page " << next;
    EXPECT_FALSE(std::filesystem::exists(Shot(next + 1)));
  }
  for (int next = 4; next <= kPages; ++next) {
    terminal.Key("space");
    ASSERT_TRUE(
        AwaitTrue([&] { return std::filesystem::exists(Shot(next)); }, std::chrono::minutes(1)))
        << "no page " << next;
    ASSERT_FALSE(std::filesystem::exists(Shot(next + 1))) << "two pages for one key";
  }
  terminal.Key("space");

  // The normal screen, with what the last screen said above the shell's next prompt.
  std::string text;
  EXPECT_TRUE(AwaitTrue(
      [&] {
        text = terminal.ScreenText();
        return text.find("End of File!!\n$ ") != std::string::npos;
      },
      std::chrono::minutes(1)))
      << text;
  EXPECT_EQ(folder_.Read("kelto.exit"), "0\n");
  EXPECT_EQ(Command(terminal, "stty -g > stty.after", "stty.after"), folder_.Read("stty.before"));
  EXPECT_EQ(
      Command(terminal, std::string(KELTO_CURSOR_STYLE_QUERY) + " > style.after", "style.after"),
      "4\n");
  // The name was read as edited: no other file was made.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names,
            (std::set<std::string>{"data.bin", "kelto.exit", "ready", "shots", "standard.nam",
                                   "stty.after", "stty.before", "style.after"}));
}

// xterm's text area lies inside a border of two pixels; it shows sixels up to 1000 x 1000.
constexpr int kXtermBorder = 2;
constexpr int kXtermSixelLimit = 1000;

TEST_F(RealTerminalTest, XtermWithSixelsAtItsDefaultFont) {
  View({{TerminalWindow::Kind::kXterm, 100, 30, ""},
        kXtermBorder,
        true,
        kXtermSixelLimit,
        kXtermSixelLimit});
}

TEST_F(RealTerminalTest, XtermWithSixelsAtALargeFontUnderItsSixelLimit) {
  // 150 x 52 cells of 10 x 20 would hold a picture of 1360 x 1020.
  View({{TerminalWindow::Kind::kXterm, 150, 52, "10x20"},
        kXtermBorder,
        true,
        kXtermSixelLimit,
        kXtermSixelLimit});
}

TEST_F(RealTerminalTest, KittyWithItsGraphicsAndKeyboard) {
  View({{TerminalWindow::Kind::kKitty, 100, 30, ""}});
}

}  // namespace
}  // namespace kelto::testing
