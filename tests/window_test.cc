// The window end to end: the real program in a private X server, driven by real X key events
// (XTEST, through xdotool) and looked at through pictures of its window.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "host/png/png_reader.h"
#include "tests/expected_output.h"
#include "tests/x_session.h"

namespace kelto::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The title says the file, the page and its bytes: data.bin has 700.
constexpr char kPageOneTitle[] =
    "kelto \u2013 data.bin \u2013 page 1 \u2013 bytes 0\u2013571 of 700 B";
constexpr char kPageTwoTitle[] =
    "kelto \u2013 data.bin \u2013 page 2 \u2013 bytes 572\u2013699 of 700 B";
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBlue{0, 0, 170};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.started()) GTEST_SKIP() << "Xvfb cannot start here";
    folder_.Write("standard.nam", "");
    for (int i = 0; i < 700; ++i) data_.push_back(static_cast<char>((i * 41 + 7) & 0xFF));
    folder_.Write("data.bin", data_);
    std::filesystem::create_directory(folder_.path() / "shots");
  }

  std::unique_ptr<WindowedProgram> Start(WindowedProgram::Options options = {}) {
    auto program = std::make_unique<WindowedProgram>(server_, folder_.path(), options);
    EXPECT_NE(program->AwaitWindow(), "");
    return program;
  }
  // Types the name and waits until the first page waits for its key.
  static ::testing::AssertionResult OpenFirstPage(WindowedProgram& program) {
    program.Type("data.bin");
    program.Keys({"Return"});
    if (AwaitTrue([&] { return program.Title() == kPageOneTitle; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "title " << program.Title();
  }
  std::vector<std::string> ShownRows(const WindowedProgram& program) const {
    return TextRows(CaptureScreen(server_, program.window()));
  }
  bool Shows(const WindowedProgram& program, const std::string& text) const {
    for (const std::string& row : ShownRows(program)) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
  static std::string Joined(const std::vector<std::string>& rows) {
    std::string all;
    for (const std::string& row : rows) all += row + "\n";
    return all;
  }

  XServer server_;
  TemporaryDirectory folder_;
  std::string data_;
};

TEST_F(WindowTest, TypedNameIsEchoedAndTheFirstPageShowsTheFilesBits) {
  auto program = Start({.arguments = {"--screenshots=shots"}});
  program->Type("data.bin");
  ASSERT_TRUE(AwaitTrue([&] { return Shows(*program, "data.bin"); }))
      << Joined(ShownRows(*program));
  program->Keys({"Return"});
  ASSERT_TRUE(AwaitTrue([&] { return program->Title() == kPageOneTitle; })) << program->Title();

  // The window shows the page exactly as the program's screen holds it...
  const ScreenImage shown = CaptureScreen(server_, program->window());
  const ScreenImage page = ReadPng(folder_.path() / "shots" / "page-01.png");
  for (int y = 0; y < ScreenImage::kHeight; ++y) {
    for (int x = 0; x < ScreenImage::kWidth; ++x) {
      ASSERT_EQ(shown.At(x, y), page.At(x, y)) << x << "," << y;
    }
  }
  // ...and that is the file's bits: bytes 12 and on, a 0 blue and a 1 black, the second line of
  // bytes over the first.
  for (int i = 12; i <= 572; ++i) {
    const int top = 1 + 4 * ((i - 1) / 11 - 1);
    const int pen_x = 10 + 24 * ((i - 1) % 11);
    const uint8_t value = static_cast<uint8_t>(data_[static_cast<size_t>(i - 1)]);
    for (int b = 0; b < 8; ++b) {
      const Rgb want = (value >> b & 1) != 0 ? kBlack : kBlue;
      ASSERT_EQ(shown.At(pen_x + 25 - 3 * b, top + 2), want) << "byte " << i << " bit " << b;
    }
  }

  EXPECT_EQ(program->PlainTitle(), "kelto - data.bin - page 1 - bytes 0-571 of 700 B");
  program->Keys({"space"});
  ASSERT_TRUE(AwaitTrue([&] { return program->Title() == kPageTwoTitle; })) << program->Title();
  EXPECT_EQ(program->PlainTitle(), "kelto - data.bin - page 2 - bytes 572-699 of 700 B");
  program->Keys({"Escape"});  // the third page's key: a page a key
  ASSERT_TRUE(AwaitTrue([&] {
    return program->Title() == "kelto \u2013 data.bin \u2013 page 3 \u2013 past the end of 700 B";
  })) << program->Title();
}

// "-": the data from standard input, the keys from the window, and the title says so.
TEST_F(WindowTest, StandardInputIsViewedWithTheWindowsKeys) {
  auto program = Start({.arguments = {"--skip=100", "-"}, .input = folder_.path() / "data.bin"});
  ASSERT_FALSE(program->AwaitWindow().empty());
  ASSERT_TRUE(AwaitTrue([&] {
    return program->Title() ==
           "kelto \u2013 standard input \u2013 page 1 \u2013 bytes 100\u2013671 of 700 B";
  })) << program->Title();
  EXPECT_EQ(program->PlainTitle(), "kelto - standard input - page 1 - bytes 100-671 of 700 B");
  program->Keys({"space"});
  ASSERT_TRUE(AwaitTrue([&] {
    return program->Title() ==
           "kelto \u2013 standard input \u2013 page 2 \u2013 bytes 672\u2013699 of 700 B";
  })) << program->Title();
  EXPECT_EQ(program->PlainTitle(), "kelto - standard input - page 2 - bytes 672-699 of 700 B");
}

TEST_F(WindowTest, CtrlBreakWhileAPageIsDrawnEndsWithTheBreakAndAKey) {
  // A page is made in well under a millisecond: on a busy machine the window may strike the
  // break only once the page waits for its key. Such a try shows the page prompt instead of the
  // break, and is made again with a new program.
  for (int attempt = 1;; ++attempt) {
    auto program = Start({.output_to_null = true});
    program->Type("data.bin");
    // Enter and Ctrl+Break struck together: the program is held while they are sent, so that
    // the window reads them in one go, and the break comes while the first page is made.
    kill(program->pid(), SIGSTOP);
    program->Keys({"Return", "ctrl+Pause"}, 0);
    kill(program->pid(), SIGCONT);
    ASSERT_TRUE(AwaitTrue([&] {
      return Shows(*program, "Hit any key to return to system") ||
             Shows(*program, "Press any key to Continue:");
    })) << Joined(ShownRows(*program));
    if (!Shows(*program, "Hit any key to return to system")) {
      ASSERT_LT(attempt, 5) << "the break came after the page, every time";
      continue;
    }
    EXPECT_TRUE(Shows(*program, "*Break*")) << Joined(ShownRows(*program));
    EXPECT_FALSE(program->Wait(milliseconds(300))) << "it waits for the key";
    program->Keys({"a"});
    const auto result = program->Wait();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exit_code, 0) << result->errors;
    EXPECT_EQ(result->errors, "");
    return;
  }
}

TEST_F(WindowTest, CtrlNumLockPausesTheEditorAndTheKeyThatResumesIsNotTyped) {
  auto program = Start();
  program->Type("da");
  program->Keys({"ctrl+Num_Lock"});
  // Struck once the program has taken the pause, and held as a hand holds it: a release that
  // came before the program had taken the resume would count as a key struck while paused, as on
  // the PC, and pause again.
  server_.Tool({"xdotool", "sleep", "0.2", "keydown", "q", "sleep", "0.2", "keyup", "q"});
  program->Type("ta.bin");
  program->Keys({"Return"});
  ASSERT_TRUE(AwaitTrue([&] { return program->Title() == kPageOneTitle; })) << program->Title();
  program->Keys({"ctrl+c"});
  ASSERT_TRUE(AwaitTrue([&] { return program->Title() == kPageTwoTitle; }))
      << "Ctrl+C at the page prompt is the next page's key: " << program->Title();
  server_.Tool({"xdotool", "windowclose", program->window()});
  const auto result = program->Wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exit_code, 0);
  EXPECT_EQ(result->output, kStartLine + Prompted("data.bin") + Pages(2));
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramCleanly) {
  auto program = Start();
  ASSERT_TRUE(OpenFirstPage(*program));
  server_.Tool({"xdotool", "windowclose", program->window()});
  const auto result = program->Wait();
  ASSERT_TRUE(result) << "the program did not end";
  EXPECT_EQ(result->exit_code, 0);
  EXPECT_EQ(result->errors, "");
  EXPECT_EQ(result->output, kStartLine + Prompted("data.bin") + kPagePrompt);
}

// Resizes crowd in on the window while it is destroyed: SDL is still at their events when the
// window is gone, and what it asks of the window and of its pieces then fails. The close comes
// at another moment of the storm each time.
TEST_F(WindowTest, ClosingTheWindowInAResizeStormEndsCleanlyEveryTime) {
  std::mt19937 random(20);
  for (int run = 1; run <= 30; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    auto program = Start({.arguments = {"data.bin"}});
    ASSERT_TRUE(AwaitTrue([&] { return program->Title() == kPageOneTitle; })) << program->Title();
    const std::string& window = program->window();
    std::vector<std::string> storm = {"xdotool"};
    const int resizes = static_cast<int>(random() % 16);
    for (int i = 0; i < resizes; ++i) {
      storm.insert(storm.end(), {"windowsize", window, std::to_string(160 + random() % 1400),
                                 std::to_string(120 + random() % 1000)});
      if (random() % 4 == 0) storm.insert(storm.end(), {"sleep", "0.01"});
    }
    storm.insert(storm.end(), {"windowclose", window});
    server_.Tool(storm);
    const auto result = program->Wait();
    ASSERT_TRUE(result) << "the program did not end";
    EXPECT_EQ(result->exit_code, 0);
    EXPECT_EQ(result->errors, "");
  }
}

// Once while the window waits, then while it is busy drawing (the pages turned and the window
// resized as fast as keys come): exit code 1, the one line, and nothing else, a sanitizer's
// report included.
TEST_F(WindowTest, LosingTheDisplayEndsTheProgramWithItsOneLine) {
  for (int run = 1; run <= 6; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    XServer server;
    ASSERT_TRUE(server.started());
    WindowedProgram program(server, folder_.path(), {.arguments = {"data.bin"}});
    ASSERT_NE(program.AwaitWindow(), "");
    ASSERT_TRUE(AwaitTrue([&] { return program.Title() == kPageOneTitle; })) << program.Title();
    std::thread busy;
    if (run > 1) {
      std::vector<std::string> storm = {"xdotool"};
      for (int i = 0; i < 40; ++i) {
        storm.insert(storm.end(),
                     {"key", "space", "windowsize", program.window(),
                      std::to_string(300 + 37 * i % 900), std::to_string(200 + 53 * i % 700)});
      }
      busy = std::thread([&server, storm] {
        try {
          server.Tool(storm);
        } catch (const std::exception&) {
        }
      });
      std::this_thread::sleep_for(milliseconds(20 * run));
    }
    server.Kill();
    if (busy.joinable()) busy.join();
    const auto result = program.Wait();
    ASSERT_TRUE(result) << "the program did not end";
    EXPECT_EQ(result->exit_code, 1);
    EXPECT_EQ(result->errors,
              "kelto: the connection to the display " + server.display() + " was lost\n");
    EXPECT_TRUE(result->output.starts_with(kStartLine + Prompted("DATA.BIN"))) << result->output;
  }
}

// The echo of Ctrl+PrtSc goes to the file that --printer names, made when it is not there: the
// answer (written again at Enter, as the echo then needs it whole) and the texts after it.
TEST_F(WindowTest, PrinterEchoGoesToThePrinterFile) {
  auto program = Start({.arguments = {"--printer=printed.txt"}});
  program->Type("da");
  program->Keys({"ctrl+Print"});
  program->Type("ta.bin");
  program->Keys({"Return"});
  ASSERT_TRUE(AwaitTrue([&] { return program->Title() == kPageOneTitle; })) << program->Title();
  // Off again, and the page's key too, as Ctrl+PrtSc is: the second page is not printed.
  program->Keys({"ctrl+Print"});
  ASSERT_TRUE(AwaitTrue([&] { return program->Title() == kPageTwoTitle; }));
  server_.Tool({"xdotool", "windowclose", program->window()});
  const auto result = program->Wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exit_code, 0);
  EXPECT_EQ(result->errors, "");
  EXPECT_EQ(folder_.Read("printed.txt"), "data.bin\r\n" + std::string(kPagePrompt));
}

// A resource check: a program waiting for its page key sleeps.
TEST_F(WindowTest, WaitingAtThePagePromptTakesNoProcessorTime) {
  auto program = Start();
  ASSERT_TRUE(OpenFirstPage(*program));
  // Nanoseconds on the processor, all threads: clock ticks would count a few milliseconds as
  // whole tens of them.
  const auto cpu_nanoseconds = [&] {
    double total = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(program->pid()) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream schedstat(task.path() / "schedstat");
      double on_cpu = 0;  // the first field: time spent running
      if (schedstat >> on_cpu) total += on_cpu;
    }
    return total;
  };
  std::this_thread::sleep_for(milliseconds(500));  // the last presents of the page
  const double before = cpu_nanoseconds();
  std::this_thread::sleep_for(seconds(10));
  const double used_ms = (cpu_nanoseconds() - before) / 1e6;
  EXPECT_LT(used_ms, 20);
}

}  // namespace
}  // namespace kelto::testing
