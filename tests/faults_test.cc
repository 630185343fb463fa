// The program against faults from outside: a viewed file that changes under it, devices that
// never deliver, closed standard streams, names of every kind, and signals at any moment. Each
// run must end cleanly and leave behind nothing but what a viewing may leave.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "host/png/png_reader.h"
#include "tests/expected_output.h"
#include "tests/page_picture.h"
#include "tests/program_run.h"
#include "tests/viewing_folder.h"

namespace kelto::testing {
namespace {

namespace fs = std::filesystem;

// Whether the process has blocked SIGINT, which the program does first of all; false when it
// ends first.
bool SignalsBlocked(int pid) {
  const fs::path status = "/proc/" + std::to_string(pid) + "/status";
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::ifstream file(status);
    if (!file) return false;
    for (std::string line; std::getline(file, line);) {
      if (line.starts_with("SigBlk:") && (std::stoull(line.substr(7), nullptr, 16) & 2) != 0) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

// page-NN.png or exit.png: a picture in its place, no temporary or probe file.
bool IsPictureName(const std::string& name) {
  if (name == "exit.png") return true;
  return name.size() == 11 && name.starts_with("page-") && name.ends_with(".png") &&
         std::isdigit(static_cast<unsigned char>(name[5])) &&
         std::isdigit(static_cast<unsigned char>(name[6]));
}

class FaultsTest : public ViewingFolderTest {
 protected:
  fs::path shots() const { return folder_.path() / "shots"; }
  // The colour of a pixel in the leftmost cell of the first line of bytes on page `page`.
  Rgb FirstCellOfPage(int page) const { return ReadPng(shots() / Screenshots(page)).At(15, 2); }
  static std::string Screenshots(int page) {
    char name[16];
    std::snprintf(name, sizeof name, "page-%02d.png", page);
    return name;
  }
};

// Bytes of value 255 draw black cells, missing bytes (past the end) blue ones.
TEST_F(FaultsTest, ViewedFileChangedBetweenPagesIsReadAsItIsThen) {
  const std::string ones(kPageSize, '\xFF');
  const struct {
    const char* name;
    std::string at_start;
    std::function<void(const fs::path&)> change;
    Rgb second_page;
  } cases[] = {
      {"shrunk to nothing", ones + ones, [](const fs::path& file) { fs::resize_file(file, 0); },
       kBlue},
      {"grown by a page", ones,
       [&](const fs::path& file) { std::ofstream(file, std::ios::app | std::ios::binary) << ones; },
       kBlack},
      {"replaced by another file", std::string(2 * kPageSize, '\0'),
       [&](const fs::path& file) {
         std::ofstream(file.string() + ".new", std::ios::binary) << ones + ones;
         fs::rename(file.string() + ".new", file);
       },
       kBlack},
      // The next page's open creates the missing file again, empty, as for a missing name.
      {"removed", ones + ones, [](const fs::path& file) { fs::remove(file); }, kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(shots());
    fs::create_directory(shots());
    const fs::path file = folder_.Write("live.bin", c.at_start);
    RunningProgram program(folder_.path(), {.arguments = {"--screenshots=" + shots().string()}});
    program.WriteInput("live.bin\r");
    ASSERT_TRUE(program.AwaitOutput(kPagePrompt));
    c.change(file);
    program.WriteInput(std::string(58, 'k'));
    const ProgramResult result = program.Wait();
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, WholeViewing("live.bin"));
    EXPECT_EQ(FirstCellOfPage(2), c.second_page);
    ASSERT_TRUE(fs::exists(file));
  }
  EXPECT_EQ(fs::file_size(folder_.path() / "live.bin"), 0u) << "the removed file, created again";
}

TEST_F(FaultsTest, SilentDeviceShowsTheEchoWhileItWaitsAndEndsWhenItCloses) {
  const fs::path fifo = folder_.path() / "silent";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A writer that never writes (and that the program does not inherit): the page's read waits.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  RunningProgram program(folder_.path());
  program.WriteInput("silent\r" + std::string(58, 'k'));
  // Everything written before the wait is out while the program waits.
  EXPECT_TRUE(program.AwaitOutput(std::string(kStartLine) + Prompted("silent")));
  close(writer);  // the end of the device: its missing bytes are zero bytes
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, WholeViewing("silent"));
}

TEST_F(FaultsTest, ClosedStandardStreamsAreNeverTakenForOtherFiles) {
  // A closed standard input is the console's: with no console keyboard that is an input at its
  // end, exactly as /dev/null.
  const ProgramResult closed = RunProgram(folder_.path(), "", {.input_closed = true});
  const ProgramResult null_input = RunProgram(folder_.path(), "");
  EXPECT_EQ(closed.exit_code, 0);
  EXPECT_EQ(closed.output, null_input.output);
  EXPECT_EQ(closed.errors, null_input.errors);

  // With output and errors closed too, the viewing still runs to its end.
  const std::set<std::string> before = Names(folder_.path());
  const ProgramResult silent = RunProgram(folder_.path(), NameAndKeys("data.bin", 58),
                                          {.output_closed = true, .errors_closed = true});
  EXPECT_EQ(silent.exit_code, 0);
  EXPECT_EQ(Names(folder_.path()), before);
}

TEST_F(FaultsTest, LongestNameIsShapedAndCreated) {
  const std::string name(255, 'a');
  const ProgramResult result = RunProgram(folder_.path(), NameAndKeys(name, 58));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.errors, "");
  // The echo wraps at the last column as the screen does; the answer is whole.
  std::string unwrapped = result.output;
  for (size_t at; (at = unwrapped.find("a\r\na")) != std::string::npos;) unwrapped.erase(at + 1, 2);
  EXPECT_EQ(unwrapped, WholeViewing(name));
  // Eight characters, a dot and three: the name the open is given.
  EXPECT_TRUE(fs::exists(folder_.path() / "aaaaaaaa.aaa"));
  EXPECT_EQ(Names(folder_.path()),
            (std::set<std::string>{"standard.nam", "data.bin", "aaaaaaaa.aaa"}));
}

// Every byte but the line ends, terminal escape sequences among them: each name is refused or
// viewed, standard error (where a terminal would show it) holds at most the one line that tells
// why a refused name ended the viewing, without a control byte of it, and at most the one empty
// file of a missing name is left.
TEST_F(FaultsTest, NamesOfEveryByteEndCleanly) {
  std::vector<std::string> names = {"\x1b[2J\x1b]0;title\x07", "\x1b[31mred\x1b[0m",
                                    "\x9b"
                                    "2J"};
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n') bytes.push_back(static_cast<char>(byte));
  }
  for (size_t start = 0; start < bytes.size(); start += 32)
    names.push_back(bytes.substr(start, 32));

  for (const std::string& name : names) {
    SCOPED_TRACE(::testing::PrintToString(name));
    TemporaryDirectory folder;
    folder.Write("standard.nam", "");
    const ProgramResult result = RunProgram(folder.path(), NameAndKeys(name, 58));
    // Ctrl+C among the bytes is the break, refused characters end the viewing at its first
    // page: either way a clean end.
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_LE(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    for (const char c : result.errors) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_FALSE((byte < 0x20 && byte != '\n') || byte >= 0x7F) << result.errors;
    }
    const bool ended = result.output.ends_with(kEndOfFile) || result.output.ends_with("*Break*");
    EXPECT_TRUE(ended) << ::testing::PrintToString(result.output);
    std::set<std::string> left = Names(folder.path());
    left.erase("standard.nam");
    ASSERT_LE(left.size(), 1u);
    if (!left.empty()) {
      EXPECT_EQ(fs::file_size(folder.path() / *left.begin()), 0u);
    }
  }
}

// SIGTERM, SIGHUP or SIGINT at a random moment of a run, a hundred times: every end is a clean
// one, and the only file a run may leave is the empty one created for the missing name; the
// screenshot folder holds whole pictures only.
TEST_F(FaultsTest, SignalsAtRandomMomentsLeaveNothingBehind) {
  const fs::path folder = folder_.path();
  const std::set<std::string> before = Names(folder);
  std::mt19937 random(20240611);
  const int signals[] = {SIGTERM, SIGHUP, SIGINT};
  for (int run = 0; run < 100; ++run) {
    const int signal = signals[random() % 3];
    const int keys = static_cast<int>(random() % 60);
    const auto delay = std::chrono::microseconds(random() % 20000);
    SCOPED_TRACE("run " + std::to_string(run) + ": signal " + std::to_string(signal) + " after " +
                 std::to_string(delay.count()) + " µs, " + std::to_string(keys) + " keys");
    fs::remove_all(shots());
    fs::remove(folder / "new.bin");
    const bool with_shots = run % 2 == 0;
    if (with_shots) fs::create_directory(shots());
    ProgramOptions options;
    if (with_shots) options.arguments = {"--screenshots=" + shots().string()};
    RunningProgram program(folder, options);
    program.WriteInput("new.bin\r" + std::string(static_cast<size_t>(keys), 'k'));
    // From its first step on: before that the process is still being loaded.
    ASSERT_TRUE(SignalsBlocked(program.pid()));
    std::this_thread::sleep_for(delay);
    program.Signal(signal);
    program.CloseInput();  // a break waiting at a page prompt ends with the input
    const ProgramResult result = program.Wait();

    EXPECT_TRUE(result.exit_code == 0 || result.exit_code == 128 + SIGTERM ||
                result.exit_code == 128 + SIGHUP)
        << result.exit_code;
    EXPECT_EQ(result.errors, "");
    std::set<std::string> left = Names(folder);
    left.erase("new.bin");
    left.erase("shots");
    EXPECT_EQ(left, before);
    if (fs::exists(folder / "new.bin")) {
      EXPECT_EQ(fs::file_size(folder / "new.bin"), 0u);
    }
    if (with_shots) {
      for (const std::string& name : Names(shots())) {
        EXPECT_TRUE(IsPictureName(name)) << name;
      }
    }
  }
}

}  // namespace
}  // namespace kelto::testing
