// "-" as FILE end to end, in a real terminal (tmux) whose keys are typed in the pane: the data
// from a pipe that holds more than a viewing shows (its writer is not left waiting), from an
// empty pipe and from a file; refused where no key could come from anywhere but the data.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "host/png/png_reader.h"
#include "tests/page_picture.h"
#include "tests/program_run.h"
#include "tests/tmux_pane.h"

namespace kelto::testing {
namespace {

constexpr size_t kDataLength = 1'000'000;  // far more than the 33,176 bytes of a viewing

class StandardInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("standard.nam", "");
    std::mt19937 random(33'176);
    data_.resize(kDataLength);
    for (char& byte : data_) byte = static_cast<char>(random());
    folder_.Write("data.big", data_);
  }
  // `feed` (sh) writes the data into the program's standard input; the shell then shows the
  // program's exit status.
  std::unique_ptr<TmuxPane> Start(const std::string& feed, const std::string& arguments) {
    const std::string script = feed + " env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 '" +
                               ProgramPath().string() + "' --screenshots=shots " + arguments +
                               "\necho \"EXIT=$?\"\nexec sleep 3600\n";
    return std::make_unique<TmuxPane>(folder_.path(), script, 220, 50);
  }
  std::filesystem::path Shot(const std::string& name) const {
    return folder_.path() / "shots" / name;
  }
  // Strikes page keys until the shell shows the exit status.
  static bool ViewToTheEnd(const TmuxPane& pane) {
    for (int key = 0; key < 100; ++key) {
      pane.Keys({"Space"});
      if (pane.AwaitLinesFor(std::chrono::milliseconds(100), [](const auto& lines) {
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

  TemporaryDirectory folder_;
  std::string data_;
};

TEST_F(StandardInputTest, APipeIsReadNoFurtherThanAViewingShows) {
  auto pane = Start("{ cat data.big; echo $? > writer.status; } |", "--skip=1000 -");
  ASSERT_TRUE(AwaitFile(Shot("page-01.png"))) << Shown(pane->Lines());
  // The writer was cut off (SIGPIPE) while page 1 still waits for its key: kelto read what it
  // needed and closed the pipe.
  ASSERT_TRUE(AwaitFile(folder_.path() / "writer.status"));
  EXPECT_EQ(folder_.Read("writer.status"), "141\n");
  EXPECT_FALSE(std::filesystem::exists(Shot("page-02.png")));
  // Its length is not known: the end of the stream was not read.
  EXPECT_TRUE(
      pane->AwaitFormat("#{pane_title}", "kelto – standard input – page 1 – bytes 1,000–1,571"))
      << pane->Format("#{pane_title}");
  pane->Keys({"Space"});
  ASSERT_TRUE(AwaitFile(Shot("page-02.png")));
  EXPECT_TRUE(
      pane->AwaitFormat("#{pane_title}", "kelto – standard input – page 2 – bytes 1,572–2,143"))
      << pane->Format("#{pane_title}");
  EXPECT_EQ(VisibleBytes(ReadPng(Shot("page-01.png"))), data_.substr(1000 + 11, 561));
  EXPECT_EQ(VisibleBytes(ReadPng(Shot("page-02.png"))), data_.substr(1000 + 572 + 11, 561));
  ASSERT_TRUE(ViewToTheEnd(*pane)) << Shown(pane->Lines());
  EXPECT_TRUE(pane->AwaitText("End of File!!"));
  EXPECT_TRUE(pane->AwaitText("EXIT=0"));
  // Its last page is the last of the 33,176 bytes after the skip.
  EXPECT_EQ(VisibleBytes(ReadPng(Shot("page-58.png"))), data_.substr(1000 + 57 * 572 + 11, 561));
}

TEST_F(StandardInputTest, AnEmptyPipeShowsBlankPages) {
  auto pane = Start(": |", "-");
  ASSERT_TRUE(AwaitFile(Shot("page-01.png"))) << Shown(pane->Lines());
  EXPECT_EQ(VisibleBytes(ReadPng(Shot("page-01.png"))), std::string(561, '\0'));
  EXPECT_TRUE(
      pane->AwaitFormat("#{pane_title}", "kelto – standard input – page 1 – past the end of 0 B"))
      << pane->Format("#{pane_title}");
  ASSERT_TRUE(ViewToTheEnd(*pane)) << Shown(pane->Lines());
  EXPECT_TRUE(pane->AwaitText("EXIT=0"));
}

TEST_F(StandardInputTest, AFileOnStandardInputCanBeViewedFromItsEnd) {
  auto pane = Start("", "--skip=-572 - < data.big");
  ASSERT_TRUE(AwaitFile(Shot("page-01.png"))) << Shown(pane->Lines());
  EXPECT_EQ(VisibleBytes(ReadPng(Shot("page-01.png"))), data_.substr(kDataLength - 561));
  EXPECT_TRUE(pane->AwaitFormat(
      "#{pane_title}", "kelto – standard input – page 1 – bytes 999,428–999,999 of 1.0 MB"))
      << pane->Format("#{pane_title}");
  pane->Keys({"Space"});
  ASSERT_TRUE(AwaitFile(Shot("page-02.png")));
  EXPECT_EQ(VisibleBytes(ReadPng(Shot("page-02.png"))), std::string(561, '\0'));
}

// A terminal on standard input holds the keys, not the data.
TEST_F(StandardInputTest, ATerminalIsRefused) {
  auto pane = Start("", "- 2>&1");
  ASSERT_TRUE(pane->AwaitText("EXIT=2")) << Shown(pane->Lines());
  EXPECT_TRUE(pane->AwaitText("kelto: cannot view standard input: it is a terminal"))
      << Shown(pane->Lines());
}

// Without a terminal and with no display, the keys could come from nowhere but the data: the
// run is refused before a byte of it is read, which the shell then reads whole.
TEST_F(StandardInputTest, RefusedWithNoDisplayAndNoTerminal) {
  const struct {
    std::vector<std::string> arguments;
    std::string named;
  } cases[] = {
      {{"--display=none", "-"}, "there is neither"},
      {{"--skip=-10", "-"}, "a negative --skip counts from the end of a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    ProgramOptions options;
    options.input_from_pipe = true;
    options.arguments = c.arguments;
    options.wrapper = {"setsid", "-w", "sh", "-c", "\"$0\" \"$@\"; echo \"EXIT=$?\"; cat"};
    const ProgramResult result = RunProgram(folder_.path(), "some data", options);
    EXPECT_EQ(result.output, "EXIT=2\nsome data");
    EXPECT_NE(result.errors.find("kelto: cannot view standard input: "), std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find(c.named), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
  }
}

}  // namespace
}  // namespace kelto::testing
