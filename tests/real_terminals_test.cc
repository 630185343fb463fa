// The program in the terminals people have, under a private X server: xterm with sixel graphics
// at two sizes, kitty with its graphics and keyboard protocols, and xterm without pictures at
// 80 × 24, in Braille patterns. Started by typing its name
// and Enter in the terminal's shell, it must show page 1 bit cell for bit cell as its own
// screenshot has it, turn one page a key, read a name typed with a Backspace as it reads, and
// leave the shell usable, "End of File!!" on the normal screen and the cursor style as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
// keeps the cell's own colour. The screen is black to the terminal's edge: the picture is found
// by its blue bits, which fill the bits' area (every one of its bit columns and lines holds a
// 0 somewhere on the pages viewed).
PageOnScreen ReadPage(const WindowPicture& window, int border, const ScreenImage& expected) {
  PageOnScreen page;
  int left = window.width;
  int top = window.height;
  int right = -1;
  int bottom = -1;
  for (int y = border; y < window.height - border; ++y) {
    for (int x = border; x < window.width - border; ++x) {
      if (NearestPcColour(window.At(x, y)) != kBlue) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return page;
  const double scale_x = (right + 1.0 - left) / (kBitCellsRight - kBitCellsLeft);
  const double scale_y = (bottom + 1.0 - top) / (kBitCellsBottom - kBitCellsTop);
  page.left = static_cast<int>(std::lround(left - kBitCellsLeft * scale_x));
  page.top = static_cast<int>(std::lround(top - kBitCellsTop * scale_y));
  page.width = static_cast<int>(std::lround(kCanvasWidth * scale_x));
  page.height = static_cast<int>(std::lround(kCanvasHeight * scale_y));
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

  // The shell reads what is typed once it has started: typed again until it has.
  bool AwaitShell(const TerminalWindow& terminal) {
    return AwaitTrue(
        [&] {
          terminal.Type("touch ready\n");
          return AwaitTrue([&] { return std::filesystem::exists(folder_.path() / "ready"); },
                           std::chrono::seconds(3));
        },
        std::chrono::minutes(1));
  }

  // The normal screen, with "End of File!!" above the shell's next prompt, and the exit code.
  void ExpectEndOfFileAndExitZero(const TerminalWindow& terminal) {
    std::string text;
    EXPECT_TRUE(AwaitTrue(
        [&] {
          text = terminal.ScreenText();
          return text.find("End of File!!\n$ ") != std::string::npos;
        },
        std::chrono::minutes(1)))
        << text;
    EXPECT_EQ(folder_.Read("kelto.exit"), "0\n");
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
  ASSERT_TRUE(AwaitShell(terminal));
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

  ASSERT_TRUE(AwaitFile(Shot(1))) << "no page 1";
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
  // The picture's size as its bits tell it, to a pixel or two.
  EXPECT_NEAR(static_cast<double>(page.width) / page.height, 4.0 / 3.0, 0.02) << Describe(page);
  EXPECT_LE(page.width, room_width + 2) << Describe(page);
  EXPECT_LE(page.height, room_height + 2) << Describe(page);
  EXPECT_TRUE(page.width >= room_width - 3 || page.height >= room_height - 3)
      << Describe(page) << "; room " << room_width << " x " << room_height;
  // Around the picture the screen's black, to the terminal's edge.
  EXPECT_EQ(window.At(window.width - kind.border - 2, window.height / 2), kBlack);
  EXPECT_EQ(window.At(window.width / 2, window.height - kind.border - 2), kBlack);

  // One key, one page: the next one on the screen, and no further one drawn.
  for (int next = 2; next <= 3; ++next) {
    terminal.Key("space");
    ASSERT_TRUE(AwaitFile(Shot(next))) << "no page " << next;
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
    ASSERT_TRUE(AwaitFile(Shot(next))) << "no page " << next;
    ASSERT_FALSE(std::filesystem::exists(Shot(next + 1))) << "two pages for one key";
  }
  terminal.Key("space");

  // The normal screen, with what the last screen said above the shell's next prompt.
  ExpectEndOfFileAndExitZero(terminal);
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

// The bits of a page in the Braille view on the screen of a terminal whose cells are
// `cell_width` × `cell_height` pixels from (left, top): each bit a dot of the cell (1 + k / 2,
// m / 4), raised in blue for a 0. Where a font puts a dot in its cell is found from the dots
// themselves: the pixel columns that hold blue fall in two groups across, the rows in four.
// Empty when the dots do not fall so.
std::string BrailleBitsShown(const WindowPicture& window, int left, int top, int cell_width,
                             int cell_height) {
  std::set<int> across;
  std::set<int> down;
  const auto blue = [&](int x, int y) { return NearestPcColour(window.At(x, y)) == kBlue; };
  for (int y = top; y < top + 13 * cell_height; ++y) {
    for (int x = left + cell_width; x < left + 45 * cell_width; ++x) {
      if (!blue(x, y)) continue;
      across.insert((x - left) % cell_width);
      down.insert((y - top) % cell_height);
    }
  }
  // Runs of neighbouring rows are one row of dots.
  std::vector<int> row_of(static_cast<size_t>(cell_height), -1);
  int rows = 0;
  int last = -2;
  for (const int y : down) {
    if (y != last + 1) ++rows;
    row_of[static_cast<size_t>(y)] = rows - 1;
    last = y;
  }
  if (rows != 4 || across.empty() || *across.begin() >= cell_width / 2 ||
      *across.rbegin() < cell_width / 2) {
    return "";
  }
  std::string bits;
  for (int line = 0; line < 51; ++line) {
    for (int column = 0; column < 88; ++column) {
      const int cell_left = left + (1 + column / 2) * cell_width;
      const int cell_top = top + (line / 4) * cell_height;
      bool raised = false;
      for (int y = 0; y < cell_height && !raised; ++y) {
        if (row_of[static_cast<size_t>(y)] != line % 4) continue;
        for (int x = 0; x < cell_width && !raised; ++x) {
          if ((x < cell_width / 2) != (column % 2 == 0)) continue;
          raised = blue(cell_left + x, cell_top + y);
        }
      }
      bits += raised ? '0' : '1';
    }
  }
  return bits;
}

// The bits of a page as the program's own picture of it has them.
std::string BitsOf(const ScreenImage& page) {
  std::string bits;
  for (int y = kBitCellsTop; y < kBitCellsBottom; y += 4) {
    for (int x = kBitCellsLeft; x < kBitCellsRight; x += 3) {
      bits += page.At(x + 1, y + 1) == kBlack ? '1' : '0';
    }
  }
  return bits;
}

// xterm as it comes shows no pictures: at the default 80 × 24 of its default font every bit of a
// page is a dot of its own, as a picture of the window shows, in the PC's blue on black to the
// window's edge; a key turns one page.
TEST_F(RealTerminalTest, XtermWithoutPicturesInBrailleAtEightyByTwentyFour) {
  TerminalWindow::Options options{TerminalWindow::Kind::kXterm, 80, 24, ""};
  options.sixel = false;
  TerminalWindow terminal(server_, folder_.path(), options);
  ASSERT_TRUE(terminal.AwaitWindow());
  ASSERT_TRUE(AwaitShell(terminal));
  terminal.Type("kelto --screenshots=shots data.bin; echo $? > kelto.exit\n");
  const WindowPicture first = terminal.Picture();
  const int cell_width = (first.width - 2 * kXtermBorder) / options.columns;
  const int cell_height = (first.height - 2 * kXtermBorder) / options.rows;
  for (int page = 1; page <= 2; ++page) {
    if (page > 1) terminal.Key("space");
    ASSERT_TRUE(
        AwaitTrue([&] { return std::filesystem::exists(Shot(page)); }, std::chrono::minutes(1)))
        << "no page " << page;
    const std::string expected = BitsOf(ReadPng(Shot(page)));
    std::string shown;
    EXPECT_TRUE(AwaitTrue(
        [&] {
          shown = BrailleBitsShown(terminal.Picture(), kXtermBorder, kXtermBorder, cell_width,
                                   cell_height);
          return shown == expected;
        },
        std::chrono::minutes(1)))
        << "page " << page << ": " << std::count(shown.begin(), shown.end(), '0')
        << " zeros shown, " << std::count(expected.begin(), expected.end(), '0') << " in the page";
    const WindowPicture window = terminal.Picture();
    EXPECT_EQ(window.At(window.width - kXtermBorder - 2, kXtermBorder + 1), kBlack);
    EXPECT_EQ(window.At(window.width - kXtermBorder - 2, window.height - kXtermBorder - 2), kBlack);
  }
  for (int page = 3; page <= kPages + 1; ++page) terminal.Key("space");
  ExpectEndOfFileAndExitZero(terminal);
}

TEST_F(RealTerminalTest, KittyWithItsGraphicsAndKeyboard) {
  View({{TerminalWindow::Kind::kKitty, 100, 30, ""}});
}

// The default size of most terminals: the pictures are smaller than the screen's 640 × 350, and
// every bit cell still has pixels of its own.
TEST_F(RealTerminalTest, XtermWithSixelsAndKittyAtEightyByTwentyFour) {
  View({{TerminalWindow::Kind::kXterm, 80, 24, ""},
        kXtermBorder,
        true,
        kXtermSixelLimit,
        kXtermSixelLimit});
  std::filesystem::remove_all(folder_.path() / "shots");
  for (const char* file : {"kelto.exit", "ready", "stty.after", "stty.before", "style.after"}) {
    std::filesystem::remove(folder_.path() / file);
  }
  View({{TerminalWindow::Kind::kKitty, 80, 24, ""}});
}

}  // namespace
}  // namespace kelto::testing
