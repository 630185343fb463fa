// The program in a real terminal (tmux, and GNU screen inside it): the text screen where the PC
// puts it, a window of its rows on 24 rows, the line editor's keys, mode 9 in exact half blocks,
// in Braille patterns or a mosaic, the colours a multiplexer shows, the break keys, a dumb
// terminal passed over, and the terminal exactly as it was after every kind of end, with the last
// screen's text rows left on it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/program_run.h"
#include "tests/tmux_pane.h"
#include "tests/viewing_folder.h"

namespace kelto::testing {
namespace {

constexpr char kStartLine[] = "Hit CTRL + C at any time to Quit!";
constexpr char kNamePrompt[] = "Enter File Name:";  // the rows are read without trailing blanks
constexpr char kPagePrompt[] = "Press any key to Continue:";
constexpr char kExitPrompt[] = "Hit any key to return to system";
constexpr int kBlue = 0x0000AA;
// Where the page prompt (pixel row 308) stands in half blocks on 50 rows: 2 + 176 h / 50 is
// 308 for half 87, the lower half of row 43.
constexpr int kHalfBlockPromptRow = 43;
constexpr int kBlack = 0x000000;

class TerminalTest : public ViewingFolderTest {
 protected:
  // The program started in a pane of columns × rows, as from a shell without a graphical
  // display; the shell then shows its exit status and the pane stays.
  // The terminal is a UTF-8 one, whatever locale the tests run in, unless `environment`
  // (NAME=VALUE ...) says otherwise; with `when_told`, the program starts once the file "go" is
  // there.
  std::unique_ptr<TmuxPane> Start(int columns, int rows, const std::string& arguments = "",
                                  const std::string& environment = "", bool when_told = false) {
    const std::string script =
        std::string(when_told ? "while [ ! -e go ]; do sleep 0.02; done\n" : "") +
        "stty -g > stty.before\n"
        "sh -c 'echo $$ > kelto.pid; exec env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 " +
        environment + " \"$0\" \"$@\"' '" + ProgramPath().string() + "' " + arguments +
        "\n"
        "echo \"EXIT=$?\"\n"
        "stty -g > stty.after\n"
        "exec sleep 3600\n";
    return std::make_unique<TmuxPane>(folder_.path(), script, columns, rows);
  }

  void ExpectTerminalAsBefore(const TmuxPane& pane) {
    // The shell writes the settings just after the exit status.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (folder_.Read("stty.after").empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(folder_.Read("stty.after"), folder_.Read("stty.before"));
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");  // the cursor is shown again
  }

  int ProgramPid() { return std::stoi(folder_.Read("kelto.pid")); }

  // Answers "Hit any key to return to system": the keys struck during its short pause are
  // emptied away, so a key is struck until the program has ended.
  static bool ReturnToSystem(const TmuxPane& pane) {
    if (!pane.AwaitText(kExitPrompt)) return false;
    for (int attempt = 0; attempt < 300; ++attempt) {
      pane.Keys({"Space"});
      if (pane.AwaitLinesFor(std::chrono::milliseconds(200),
                             [](const std::vector<std::string>& lines) {
                               for (const std::string& line : lines) {
                                 if (line.starts_with("EXIT=")) return true;
                               }
                               return false;
                             })) {
        return true;
      }
    }
    return false;
  }
};

// The upper and the lower colour of a cell of half blocks.
int UpperColour(const PaneCell& cell) {
  return cell.glyph == U'\u2584' || cell.glyph == U' ' ? cell.paper : cell.ink;
}
int LowerColour(const PaneCell& cell) {
  return cell.glyph == U'\u2580' || cell.glyph == U' ' ? cell.paper : cell.ink;
}

// Whether the pane shows a text from a column of a row.
bool ShowsAt(const std::vector<std::string>& lines, size_t row, size_t column,
             const std::string& text) {
  if (row >= lines.size()) return false;
  // Columns count characters, and a block is three bytes of UTF-8.
  const std::string& line = lines[row];
  size_t at = 0;
  for (size_t skipped = 0; skipped < column && at < line.size(); ++skipped) {
    ++at;
    while (at < line.size() && (static_cast<uint8_t>(line[at]) & 0xC0) == 0x80) ++at;
  }
  return line.compare(at, text.size(), text) == 0;
}

// The paper of a cell; capture-pane leaves out the cells after the last one written.
int PaperAt(const std::vector<std::vector<PaneCell>>& cells, size_t row, size_t column) {
  if (row >= cells.size() || column >= cells[row].size()) return -1;
  return cells[row][column].paper;
}

// A colour of the pane as 0xRRGGBB: an indexed one as the 256-colour palette has it, the sixteen
// ANSI colours as the PC colours of their names.
int ShownRgb(int colour) {
  if (colour < kIndexedColour) return colour;
  const int index = colour & 0xFF;
  if (index < 16) {
    // ANSI order: black, red, green, yellow (the PC's brown), blue, magenta, cyan, white.
    constexpr int kAnsi[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                               0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                               0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
    return kAnsi[index];
  }
  if (index >= 232) {
    const int level = 8 + 10 * (index - 232);
    return level * 0x010101;
  }
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return (kLevels[cube / 36] << 16) | (kLevels[cube / 6 % 6] << 8) | kLevels[cube % 6];
}

// The nearest of black and blue, the colours of the bits; -1 for the terminal's default.
int BitColour(int colour) {
  if (colour < 0) return -1;
  const int rgb = ShownRgb(colour);
  const int red = rgb >> 16;
  const int green = (rgb >> 8) & 0xFF;
  const int blue = rgb & 0xFF;
  if (red > 60 || green > 60) return rgb;  // neither
  return blue > 85 ? kBlue : kBlack;
}

// The bits of a page in the Braille view, line after line, bit 7 of each byte first: a raised
// dot in blue is a 0, a lowered one on black a 1. Each of the 88 × 51 bits is dot (k mod 2,
// m mod 4) of the cell (1 + k / 2, m / 4). Nothing when a cell of the view is no Braille pattern
// or not in the PC's colours.
std::optional<std::string> BrailleBits(const std::vector<std::vector<PaneCell>>& cells,
                                       std::string* wrong = nullptr) {
  constexpr int kLeft[4] = {0x01, 0x02, 0x04, 0x40};
  constexpr int kRight[4] = {0x08, 0x10, 0x20, 0x80};
  std::string bits;
  for (int line = 0; line < 51; ++line) {
    for (int column = 0; column < 88; ++column) {
      const size_t row = static_cast<size_t>(line / 4);
      const size_t at = static_cast<size_t>(1 + column / 2);
      const auto fail = [&](const std::string& why) {
        if (wrong != nullptr) {
          *wrong = "cell " + std::to_string(at) + ", row " + std::to_string(row) + ": " + why;
        }
        return std::nullopt;
      };
      if (row >= cells.size() || at >= cells[row].size()) return fail("not there");
      const PaneCell& cell = cells[row][at];
      if (BitColour(cell.paper) != kBlack) return fail("paper " + std::to_string(cell.paper));
      int pattern = 0;
      if (cell.glyph >= U'\u2800' && cell.glyph <= U'\u28FF') {
        pattern = static_cast<int>(cell.glyph - U'\u2800');
      } else if (cell.glyph != U' ') {
        return fail("glyph " + std::to_string(static_cast<int>(cell.glyph)));
      }
      const int dot = column % 2 == 0 ? kLeft[line % 4] : kRight[line % 4];
      if ((pattern & dot) == 0) {
        bits += '1';
      } else if (BitColour(cell.ink) == kBlue) {
        bits += '0';
      } else {
        return fail("ink " + std::to_string(cell.ink));
      }
    }
  }
  return bits;
}

// The bits of `length` bytes of a file from `offset` as xxd -b shows them.
std::string XxdBits(const std::filesystem::path& file, size_t offset, size_t length) {
  const std::string command = "xxd -b -s " + std::to_string(offset) + " -l " +
                              std::to_string(length) + " '" + file.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string text;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, got);
  pclose(pipe);
  // "00000000: 01001000 01100101 ...  He....": six bytes a line, then their characters.
  std::string bits;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line) && bits.size() < 8 * length) {
    std::istringstream words(line.substr(line.find(':') + 1));
    std::string word;
    for (int i = 0; i < 6 && bits.size() < 8 * length && words >> word; ++i) bits += word;
  }
  return bits;
}

// The bits a page shows: its block's bytes from the twelfth on (the first line is drawn over).
std::string PageBits(const std::filesystem::path& file, int page) {
  return XxdBits(file, static_cast<size_t>(page - 1) * 572 + 11, 561);
}

// Where two strings of bits first differ, as "line L, bit column K".
std::string FirstDifference(const std::string& shown, const std::string& expected) {
  for (size_t i = 0; i < std::min(shown.size(), expected.size()); ++i) {
    if (shown[i] != expected[i]) {
      return "line " + std::to_string(i / 88) + ", bit column " + std::to_string(i % 88);
    }
  }
  return shown.size() == expected.size() ? "none" : "the lengths";
}

std::string RandomBytes(size_t size, unsigned draw) {
  std::mt19937 random(draw);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST_F(TerminalTest, TheStartScreenIsWhereThePcPutsIt) {
  auto pane = Start(100, 30);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt)) << Shown(pane->Lines());
  const std::vector<std::string> lines = pane->Lines();
  EXPECT_EQ(lines[0], std::string(22, ' ') + kStartLine);
  EXPECT_EQ(lines[1], "Enter File Name:");
  EXPECT_EQ(pane->Format("#{cursor_x},#{cursor_y}"), "17,1");
  EXPECT_EQ(pane->Format("#{cursor_flag}"), "1");
  EXPECT_EQ(pane->Format("#{alternate_on}"), "1");
  // Light grey on black, the text attribute.
  const std::vector<std::vector<PaneCell>> cells = pane->Cells();
  EXPECT_EQ(cells[0][22].glyph, U'H');
  EXPECT_EQ(cells[0][22].ink, 0xAAAAAA);
  EXPECT_EQ(cells[0][22].paper, kBlack);
  EXPECT_EQ(PaperAt(cells, 0, 79), kBlack);  // the text screen is 80 columns wide
  EXPECT_EQ(PaperAt(cells, 0, 80), -1);      // the rest is the terminal's own
  pane->Keys({"C-c"});
  ASSERT_TRUE(ReturnToSystem(*pane)) << Shown(pane->Lines());
  EXPECT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
  EXPECT_EQ(pane->Format("#{alternate_on}"), "0");
  ExpectTerminalAsBefore(*pane);
  // No query was taken for a title: the pane's is still tmux's own, the host's name.
  EXPECT_EQ(pane->Format("#{pane_title}"), pane->Format("#{host}"));
}

TEST_F(TerminalTest, TwentyFourRowsShowTheRowsAroundTheCursor) {
  auto pane = Start(80, 24);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt)) << Shown(pane->Lines());
  EXPECT_EQ(pane->Lines()[0], std::string(22, ' ') + kStartLine);
  // Ctrl+T writes the function-key line into row 25: rows 2 to 25 are shown.
  pane->Keys({"C-t"});
  ASSERT_TRUE(pane->AwaitLines([](const std::vector<std::string>& lines) {
    return lines.size() == 24 && lines[23].starts_with("1       2       3");
  })) << Shown(pane->Lines());
  EXPECT_EQ(pane->Lines()[0], "Enter File Name:");
  EXPECT_EQ(pane->Format("#{cursor_x},#{cursor_y}"), "17,0");
  // Blanked again: rows 1 to 24.
  pane->Keys({"C-t"});
  ASSERT_TRUE(pane->AwaitText(kStartLine)) << Shown(pane->Lines());
  EXPECT_EQ(pane->Lines()[1], "Enter File Name:");
  EXPECT_EQ(pane->Format("#{cursor_x},#{cursor_y}"), "17,1");
  pane->Keys({"C-c"});
  ASSERT_TRUE(ReturnToSystem(*pane)) << Shown(pane->Lines());
  EXPECT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
}

TEST_F(TerminalTest, ANarrowTerminalGetsTheFortyColumnScreen) {
  auto pane = Start(60, 25);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt)) << Shown(pane->Lines());
  const std::vector<std::string> lines = pane->Lines();
  // The start line does not fit after column 23 of 40: it goes to the next row.
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], kStartLine);
  EXPECT_EQ(lines[2], "Enter File Name:");
  EXPECT_EQ(PaperAt(pane->Cells(), 1, 39), kBlack);
  EXPECT_EQ(PaperAt(pane->Cells(), 1, 40), -1);
  pane->Keys({"C-c"});
  ASSERT_TRUE(ReturnToSystem(*pane)) << Shown(pane->Lines());
  EXPECT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
}

TEST_F(TerminalTest, ATerminalSmallerThanTheScreenIsRefused) {
  for (const auto& [columns, rows] : {std::pair{39, 25}, std::pair{80, 23}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    auto pane = Start(columns, rows);
    ASSERT_TRUE(pane->AwaitText("EXIT=2")) << Shown(pane->Lines());
    EXPECT_TRUE(pane->AwaitText("needs at least 40 x 24")) << Shown(pane->Lines());
    ExpectTerminalAsBefore(*pane);
    std::filesystem::remove(folder_.path() / "stty.after");
  }
}

TEST_F(TerminalTest, ANameTypedWithTheEditingKeys) {
  auto pane = Start(100, 30);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt));
  pane->Type("ata.binx");
  pane->Keys({"Left", "DC", "Home", "IC"});
  pane->Type("d");
  ASSERT_TRUE(pane->AwaitText("Enter File Name: data.bin")) << Shown(pane->Lines());
  EXPECT_EQ(pane->Lines()[1], "Enter File Name: data.bin");
  EXPECT_EQ(pane->Format("#{cursor_x},#{cursor_y}"), "18,1");
  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->AwaitText(kPagePrompt)) << Shown(pane->Lines());
  // The name reached the file services as edited: no other file was created.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"data.bin", "kelto.pid", "standard.nam", "stty.before"}));
}

// 220 × 50 cells: the half blocks take all 50 rows, nearer the 4:3 of the PC's display than
// 44 would be (213 columns are the fewest that keep every bit), and every bit still has a half of
// its own.
TEST_F(TerminalTest, PageOneInExactHalfBlocks) {
  std::string bytes;
  for (int i = 0; i < 572; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
  folder_.Write("data.bin", bytes);
  auto pane = Start(220, 50);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt));
  pane->Type("data.bin");
  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->AwaitText(kPagePrompt)) << Shown(pane->Lines());
  const std::vector<std::string> lines = pane->Lines();
  // Row 23, column 23 of the screen: pixel x 176, y 308, in cell 58 of row 43.
  EXPECT_TRUE(ShowsAt(lines, kHalfBlockPromptRow, 58, kPagePrompt)) << Shown(lines);

  // Half h of 100 stands for pixel row 2 + 176 h / 50; each bit a cell column.
  const std::vector<std::vector<PaneCell>> cells = pane->Cells();
  ASSERT_GE(cells.size(), 50u);
  int checked = 0;
  std::set<int> lines_shown;
  for (int half = 0; half < 100; ++half) {
    const int y = 2 + 176 * half / 50;
    const int line = (y - 1) / 4;
    for (int column = 0; column < 213; ++column) {
      const int row = half / 2;
      if (row == kHalfBlockPromptRow && column >= 58 && column < 58 + 26) continue;  // the prompt
      // Line m of bytes covers pixel rows 1+4m..4+4m; its bytes are those of line m + 1 of the
      // block, which the renderer draws over line m.
      int expected = kBlack;
      const int byte_column = (column - 4) / 8;
      if (line <= 50 && column >= 4 && byte_column < 11) {
        const int byte =
            static_cast<uint8_t>(bytes[static_cast<size_t>(11 * (line + 1) + byte_column)]);
        const int bit = (byte >> (7 - (column - 4) % 8)) & 1;
        expected = bit == 0 ? kBlue : kBlack;
        lines_shown.insert(line);
      }
      ASSERT_LT(static_cast<size_t>(column), cells[static_cast<size_t>(row)].size());
      const PaneCell& cell = cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
      const int shown = half % 2 == 0 ? UpperColour(cell) : LowerColour(cell);
      ASSERT_EQ(shown, expected) << "cell " << column << ", row " << row << ", half " << half % 2;
      ++checked;
    }
  }
  EXPECT_EQ(lines_shown.size(), 51u);
  EXPECT_GT(checked, 20'000);
}

TEST_F(TerminalTest, CtrlCAtTheNamePromptEndsWithBreak) {
  auto pane = Start(100, 30);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt));
  pane->Type("abc");
  pane->Keys({"Home", "C-c"});
  ASSERT_TRUE(ReturnToSystem(*pane)) << Shown(pane->Lines());
  ASSERT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
  // What the text screen showed stays above the shell's next line.
  const std::vector<std::string> lines = pane->Lines();
  EXPECT_EQ(lines[0], std::string(22, ' ') + kStartLine);
  EXPECT_EQ(lines[1], "Enter File Name: abc*Break*");
  EXPECT_EQ(lines[2], kExitPrompt);
  EXPECT_EQ(lines[3], "EXIT=0");
  ExpectTerminalAsBefore(*pane);
}

TEST_F(TerminalTest, CtrlCAtThePagePromptGivesTheNextPage) {
  folder_.Write("data.bin", std::string(572, '\xFF'));  // page 1 black, page 2 blue
  auto pane = Start(220, 50);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt));
  pane->Type("data.bin");
  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->AwaitText(kPagePrompt));
  EXPECT_EQ(UpperColour(pane->Cells()[0][4]), kBlack);
  pane->Keys({"C-c"});
  ASSERT_TRUE(pane->AwaitLines([&](const std::vector<std::string>& lines) {
    return ShowsAt(lines, kHalfBlockPromptRow, 58, kPagePrompt) &&
           UpperColour(pane->Cells()[0][4]) == kBlue;
  })) << Shown(pane->Lines());
  pane->Keys({"C-^"});  // Ctrl+Break: acts after the next key
  pane->Keys({"Space"});
  ASSERT_TRUE(pane->AwaitText(kExitPrompt)) << Shown(pane->Lines());
  // The texts of mode 9 as characters over the picture, from the cell of their first pixel.
  const std::vector<std::string> lines = pane->Lines();
  EXPECT_TRUE(ShowsAt(lines, 0, 0, "*Break*")) << Shown(lines);
  EXPECT_TRUE(ShowsAt(lines, 1, 0, kExitPrompt)) << Shown(lines);
  ASSERT_TRUE(ReturnToSystem(*pane)) << Shown(pane->Lines());
  ASSERT_TRUE(pane->AwaitText("EXIT=0"));
  ExpectTerminalAsBefore(*pane);
}

// Where the screen stands in the file is in the terminal's title, and the title found at the
// start is the pane's again at the end.
TEST_F(TerminalTest, TheTitleSaysThePageAndItsBytes) {
  folder_.Write("data.bin", std::string(2000, 'x'));
  auto pane = Start(100, 30, "--skip=1000 data.bin");
  const std::string before = pane->Format("#{host}");
  ASSERT_TRUE(pane->AwaitFormat(
      "#{pane_title}",
      "kelto \u2013 data.bin \u2013 page 1 \u2013 bytes 1,000\u20131,571 of 2.0 KB"))
      << pane->Format("#{pane_title}");
  pane->Keys({"Space"});
  ASSERT_TRUE(pane->AwaitFormat(
      "#{pane_title}",
      "kelto \u2013 data.bin \u2013 page 2 \u2013 bytes 1,572\u20131,999 of 2.0 KB"))
      << pane->Format("#{pane_title}");
  pane->Keys({"C-^"});  // Ctrl+Break
  pane->Keys({"Space"});
  ASSERT_TRUE(ReturnToSystem(*pane)) << Shown(pane->Lines());
  EXPECT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
  EXPECT_TRUE(pane->AwaitFormat("#{pane_title}", before)) << pane->Format("#{pane_title}");
  ExpectTerminalAsBefore(*pane);
}

TEST_F(TerminalTest, AWholeViewingLeavesTheTerminalAsItWas) {
  // Byte 12 of each block, the first one seen, is the page's number.
  std::string bytes(58 * 572, '\0');
  for (int page = 1; page <= 58; ++page)
    bytes[static_cast<size_t>((page - 1) * 572 + 11)] = static_cast<char>(page);
  folder_.Write("data.bin", bytes);
  auto pane = Start(220, 50);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt));
  pane->Type("data.bin");
  pane->Keys({"Enter"});
  for (int page = 1; page <= 58; ++page) {
    ASSERT_TRUE(pane->AwaitLines([&](const std::vector<std::string>& lines) {
      if (!ShowsAt(lines, kHalfBlockPromptRow, 58, kPagePrompt)) return false;
      const std::vector<std::vector<PaneCell>> cells = pane->Cells();
      for (int bit = 0; bit < 8; ++bit) {
        const int expected = ((page >> (7 - bit)) & 1) == 0 ? kBlue : kBlack;
        if (UpperColour(cells[0][static_cast<size_t>(4 + bit)]) != expected) return false;
      }
      return true;
    })) << "page "
        << page << "\n"
        << Shown(pane->Lines());
    pane->Keys({"Space"});
  }
  ASSERT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
  // Nothing of the picture is left, but what the last screen said.
  const std::vector<std::string> lines = pane->Lines();
  EXPECT_EQ(lines[0], "End of File!!");
  EXPECT_EQ(lines[1], "EXIT=0");
  for (const std::vector<PaneCell>& row : pane->Cells()) {
    for (const PaneCell& cell : row) {
      ASSERT_EQ(cell.paper, -1);
      ASSERT_TRUE(cell.glyph == U' ' || cell.glyph < 0x80);
    }
  }
  ExpectTerminalAsBefore(*pane);
}

// The default size of most terminals: the text screen in a window of 24 rows, the pages as a
// mosaic. Each key is one page, as the screenshots tell; a resize halfway leaves nothing in the
// terminal's history.
TEST_F(TerminalTest, AWholeViewingInEightyByTwentyFour) {
  auto pane = Start(80, 24, "--screenshots=shots");
  ASSERT_TRUE(pane->AwaitText(kNamePrompt)) << Shown(pane->Lines());
  pane->Type("data.bin");
  pane->Keys({"Enter"});
  const auto page_shot = [&](int page) {
    const std::string number = (page < 10 ? "0" : "") + std::to_string(page);
    return folder_.path() / "shots" / ("page-" + number + ".png");
  };
  for (int page = 1; page <= 58; ++page) {
    ASSERT_TRUE(AwaitFile(page_shot(page))) << page;
    ASSERT_FALSE(std::filesystem::exists(page_shot(page + 1))) << page;
    ASSERT_TRUE(pane->AwaitText(kPagePrompt)) << "page " << page << "\n" << Shown(pane->Lines());
    if (page == 20) pane->Resize(100, 30);
    if (page == 40) pane->Resize(80, 24);
    pane->Keys({"Space"});
  }
  ASSERT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
  const std::vector<std::string> lines = pane->Lines();
  EXPECT_EQ(lines[0], "End of File!!");
  EXPECT_EQ(lines[1], "EXIT=0");
  EXPECT_EQ(pane->Format("#{history_size}"), "0");
  ExpectTerminalAsBefore(*pane);
}

// Below it, once the screen is given back, the reason.
TEST_F(TerminalTest, AnEmptyNameLeavesEndOfFileOnTheTerminal) {
  auto pane = Start(100, 30);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt));
  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
  const std::vector<std::string> lines = pane->Lines();
  EXPECT_EQ(lines[0], "End of File!!");
  EXPECT_EQ(lines[1], "kelto: no file name was given");
  EXPECT_EQ(lines[2], "EXIT=0");
  ExpectTerminalAsBefore(*pane);
}

TEST_F(TerminalTest, SigtermDuringAPageRestoresTheTerminal) {
  auto pane = Start(100, 30);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt));
  pane->Type("data.bin");
  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->AwaitText(kPagePrompt)) << Shown(pane->Lines());
  ASSERT_EQ(kill(ProgramPid(), SIGTERM), 0);
  ASSERT_TRUE(pane->AwaitText("EXIT=143")) << Shown(pane->Lines());
  // The picture does not stay; the texts of the page do, where they stood, and then the shell.
  const std::vector<std::string> lines = pane->Lines();
  ASSERT_GE(lines.size(), 24u);
  for (size_t row = 0; row < 22; ++row) EXPECT_EQ(lines[row], "") << Shown(lines);
  EXPECT_EQ(lines[22], std::string(22, ' ') + kPagePrompt);
  // The shell may tell of the signal first.
  EXPECT_NE(std::find(lines.begin() + 23, lines.end(), "EXIT=143"), lines.end()) << Shown(lines);
  for (const std::vector<PaneCell>& row : pane->Cells()) {
    for (const PaneCell& cell : row) ASSERT_EQ(cell.paper, -1);
  }
  ExpectTerminalAsBefore(*pane);
}

// The answer as the pane shows it: from the prompt on, across the rows it wraps onto.
std::string AnswerShown(const std::vector<std::string>& lines) {
  std::string answer;
  for (size_t row = 1; row < lines.size(); ++row) {
    const std::string& line = lines[row];
    if (row == 1 && !line.starts_with("Enter File Name: ")) return "";
    answer += row == 1 ? line.substr(17) : line;
    if (line.size() < 80) break;  // the text screen's rows are 80 columns wide
  }
  return answer;
}

// Pasted or typed faster than the program takes them, no key is lost: the answer holds as much
// as it can, the first 255 characters.
TEST_F(TerminalTest, APasteReachesTheAnswerWhole) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + (i * 7) % 26);
  for (const bool bracketed : {true, false}) {
    SCOPED_TRACE(bracketed ? "a bracketed paste" : "a paste as if typed");
    auto pane = Start(100, 30);
    ASSERT_TRUE(pane->AwaitText(kNamePrompt));
    pane->Paste(text, bracketed);
    ASSERT_TRUE(pane->AwaitLines([&](const std::vector<std::string>& lines) {
      return AnswerShown(lines) == text.substr(0, 255);
    })) << Shown(pane->Lines());
    pane->Keys({"C-c"});
    ASSERT_TRUE(ReturnToSystem(*pane)) << Shown(pane->Lines());
    ASSERT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
    ExpectTerminalAsBefore(*pane);
    std::filesystem::remove(folder_.path() / "stty.after");
  }
}

// A run of Esc bytes of any length (each two are Alt with Esc, which the line editor drops) is
// taken as it comes, and the program still answers.
TEST_F(TerminalTest, AHundredThousandEscBytes) {
  for (const bool bracketed : {false, true}) {
    SCOPED_TRACE(bracketed ? "in a bracketed paste" : "as if typed");
    auto pane = Start(100, 30);
    ASSERT_TRUE(pane->AwaitText(kNamePrompt));
    pane->Paste(std::string(100'000, '\x1B'), bracketed);
    pane->Type("abc");
    ASSERT_TRUE(pane->AwaitText("Enter File Name: abc")) << Shown(pane->Lines());
    pane->Keys({"C-c"});
    ASSERT_TRUE(ReturnToSystem(*pane)) << Shown(pane->Lines());
    ASSERT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
    EXPECT_EQ(pane->Lines()[1], "Enter File Name: abc*Break*");
    ExpectTerminalAsBefore(*pane);
    std::filesystem::remove(folder_.path() / "stty.after");
  }
}

// A terminal that goes away ends the program, also under a shell that ignores SIGHUP and so
// passes no signal on: the program sees the terminal hang up.
TEST_F(TerminalTest, ATerminalThatHangsUpEndsTheProgram) {
  const std::string script =
      "trap '' HUP\n"
      "sh -c 'echo $$ > kelto.pid; exec env -u DISPLAY \"$0\"' '" +
      ProgramPath().string() +
      "'\n"
      "echo $? > kelto.exit\n";
  TmuxPane pane(folder_.path(), script, 100, 30);
  ASSERT_TRUE(pane.AwaitText(kNamePrompt)) << Shown(pane.Lines());
  const pid_t pid = ProgramPid();
  const auto closed = std::chrono::steady_clock::now();
  pane.Kill();
  // Generous, for the sanitizer builds on a busy machine; it takes a few milliseconds.
  const auto deadline = closed + std::chrono::seconds(20);
  while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const bool gone = kill(pid, 0) != 0;
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - closed);
  if (!gone) kill(pid, SIGKILL);
  ASSERT_TRUE(gone) << "still running " << took.count() << " ms after the hang-up";
  RecordProperty("milliseconds_to_end", static_cast<int>(took.count()));
  std::cout << "The program ended " << took.count() << " ms after its terminal hung up.\n";
  ASSERT_TRUE(AwaitFile(folder_.path() / "kelto.exit"));
  for (int attempt = 0; attempt < 100 && folder_.Read("kelto.exit").empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(folder_.Read("kelto.exit"), "129\n");  // as SIGHUP ends it
}

// Under the C locale, whose codeset is ASCII, the program writes ASCII alone: stand-ins for the
// PC's glyphs, a mosaic of blanks for the pages, and never a byte from 80h to 9Fh, which an
// 8-bit terminal would take for a control code. In UTF-8 the same run writes its glyphs.
TEST_F(TerminalTest, TheLocalesCodesetDecidesTheBytesWritten) {
  std::string bytes;
  for (int i = 0; i < 2 * 572; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
  folder_.Write("data.bin", bytes);
  for (const std::string locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    std::filesystem::remove(folder_.path() / "go");
    auto pane = Start(80, 24, "", "LC_ALL=" + locale + " LANG=" + locale, /*when_told=*/true);
    const std::filesystem::path recorded = folder_.path() / "written.bin";
    pane->Record(recorded);
    folder_.Write("go", "");
    ASSERT_TRUE(pane->AwaitText(kNamePrompt)) << Shown(pane->Lines());
    // Ctrl+A shows the PC's face, code 1, until it is taken back.
    pane->Type("x");
    pane->Keys({"C-a"});
    ASSERT_TRUE(pane->AwaitLines([](const std::vector<std::string>& lines) {
      return lines.size() > 1 && lines[1].size() > 18;
    })) << Shown(pane->Lines());
    pane->Keys({"BSpace", "BSpace"});
    pane->Type("data.bin");
    pane->Keys({"Enter"});
    ASSERT_TRUE(pane->AwaitText(kPagePrompt)) << Shown(pane->Lines());
    pane->Keys({"C-^", "Space"});
    ASSERT_TRUE(ReturnToSystem(*pane)) << Shown(pane->Lines());
    ASSERT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
    ExpectTerminalAsBefore(*pane);
    std::filesystem::remove(folder_.path() / "stty.after");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the recorder's last bytes

    const std::string written = folder_.Read("written.bin");
    ASSERT_GT(written.size(), 1000u);
    size_t c1 = 0;
    size_t eight_bit = 0;
    for (const char c : written) {
      const uint8_t byte = static_cast<uint8_t>(c);
      if (byte >= 0x80) ++eight_bit;
      if (byte >= 0x80 && byte <= 0x9F) ++c1;
    }
    std::cout << locale << ": " << written.size() << " bytes written, " << eight_bit
              << " of them from 80h on, " << c1 << " from 80h to 9Fh\n";
    if (locale == "C") {
      EXPECT_EQ(c1, 0u);
      EXPECT_EQ(eight_bit, 0u);
    } else {
      EXPECT_GT(c1, 0u);  // the mosaic's blocks and the face, in UTF-8
    }
  }
}

// The default size of most terminals, without pictures: every bit of a page its own Braille dot,
// read back as xxd -b shows the page's bytes, for the first pages and the last.
TEST_F(TerminalTest, EveryBitOfAPageInBrailleAtEightyByTwentyFour) {
  folder_.Write("data.bin", RandomBytes(58 * 572, 27));
  const std::filesystem::path file = folder_.path() / "data.bin";
  auto pane = Start(80, 24);
  ASSERT_TRUE(pane->AwaitText(kNamePrompt)) << Shown(pane->Lines());
  pane->Type("data.bin");
  pane->Keys({"Enter"});
  for (int page = 1; page <= 58; ++page) {
    const std::string expected = PageBits(file, page);
    ASSERT_EQ(expected.size(), 88u * 51u);
    std::string wrong;
    std::optional<std::string> shown;
    const bool read = pane->AwaitLines([&](const std::vector<std::string>& lines) {
      if (!ShowsAt(lines, 22, 22, kPagePrompt)) return false;
      shown = BrailleBits(pane->Cells(), &wrong);
      return shown == expected;
    });
    if (page == 1 || page == 2 || page == 58) {
      ASSERT_TRUE(read) << "page " << page << ": "
                        << (shown ? "first wrong bit at " + FirstDifference(*shown, expected)
                                  : wrong)
                        << "\n"
                        << Shown(pane->Lines());
    } else {
      ASSERT_TRUE(read) << "page " << page;
    }
    // The screen is black to the terminal's edge.
    const std::vector<std::vector<PaneCell>> cells = pane->Cells();
    EXPECT_EQ(PaperAt(cells, 20, 79), kBlack);
    EXPECT_EQ(PaperAt(cells, 0, 0), kBlack);
    pane->Keys({"Space"});
  }
  ASSERT_TRUE(pane->AwaitText("EXIT=0")) << Shown(pane->Lines());
  EXPECT_EQ(pane->Lines()[0], "End of File!!");
  for (const std::vector<PaneCell>& row : pane->Cells()) {
    for (const PaneCell& cell : row) ASSERT_EQ(cell.paper, -1);  // the edge set back
  }
  ExpectTerminalAsBefore(*pane);
}

// GNU screen drops 24-bit colours: the program finds it by its answer, not by STY, and sends it
// colours of the 256 that it passes on, so that the start screen is light grey on black and the
// bits are blue for 0 and black for 1.
TEST_F(TerminalTest, InGnuScreenThePcsColours) {
  folder_.Write("data.bin", RandomBytes(572, 28));
  std::filesystem::create_directory(folder_.path() / "screens");
  std::filesystem::permissions(folder_.path() / "screens", std::filesystem::perms::owner_all);
  // Its session ends with the pane, rather than staying detached.
  folder_.Write("screenrc", "autodetach off\n");
  const std::string script =
      "export SCREENDIR=\"$PWD/screens\" LC_ALL=C.UTF-8\n"
      "screen -c screenrc -q sh -c 'env -u DISPLAY -u STY \"$0\" data.bin; echo EXIT=$?; sleep "
      "3600' '" +
      ProgramPath().string() + "'\n";
  TmuxPane pane(folder_.path(), script, 80, 24);
  ASSERT_TRUE(pane.AwaitText(kPagePrompt)) << Shown(pane.Lines());
  std::string wrong;
  std::optional<std::string> shown;
  const std::string expected = PageBits(folder_.path() / "data.bin", 1);
  EXPECT_TRUE(pane.AwaitLines([&](const std::vector<std::string>&) {
    shown = BrailleBits(pane.Cells(), &wrong);
    return shown == expected;
  })) << (shown ? "first wrong bit at " + FirstDifference(*shown, expected) : wrong)
      << "\n"
      << Shown(pane.Lines());
  const std::vector<std::vector<PaneCell>> cells = pane.Cells();
  ASSERT_TRUE(ShowsAt(pane.Lines(), 22, 22, kPagePrompt)) << Shown(pane.Lines());
  EXPECT_EQ(ShownRgb(cells[22][22].ink), 0xFFFFFF);
  EXPECT_EQ(BitColour(cells[22][22].paper), kBlack);
  pane.Keys({"C-^", "Space"});
  ASSERT_TRUE(ReturnToSystem(pane)) << Shown(pane.Lines());
  EXPECT_TRUE(pane.AwaitText("EXIT=0")) << Shown(pane.Lines());
}

// TERM=dumb, as an editor's shell sets it: no screen is drawn there. Asked for, the terminal
// display is refused; not asked for, it is passed over with the same line.
TEST_F(TerminalTest, ADumbTerminalIsNoScreen) {
  const std::string line =
      "kelto: the terminal display is not used: TERM=dumb (a terminal of text alone)";
  auto pane = Start(100, 30, "--display=terminal 2> refused.txt", "TERM=dumb");
  ASSERT_TRUE(pane->AwaitText("EXIT=2")) << Shown(pane->Lines());
  EXPECT_EQ(folder_.Read("refused.txt"), line + "\n");
  ExpectTerminalAsBefore(*pane);
  std::filesystem::remove(folder_.path() / "stty.after");
  // The next display of the choice: none, which writes the texts to the terminal as into a
  // pipe.
  pane = Start(100, 30, "2> passed.txt", "TERM=dumb");
  ASSERT_TRUE(AwaitFile(folder_.path() / "passed.txt"));
  EXPECT_TRUE(pane->AwaitLines([&](const std::vector<std::string>&) {
    return folder_.Read("passed.txt") == line + "\n";
  })) << folder_.Read("passed.txt");
  EXPECT_EQ(pane->Format("#{alternate_on}"), "0");
  ASSERT_EQ(kill(ProgramPid(), SIGTERM), 0);
  ASSERT_TRUE(pane->AwaitText("EXIT=143")) << Shown(pane->Lines());
  EXPECT_EQ(pane->Lines()[0], "Hit CTRL + C at any time to Quit!");
}

}  // namespace
}  // namespace kelto::testing
