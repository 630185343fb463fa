// Signals sent to the real program while it waits on a FIFO: SIGINT is Ctrl+Break struck,
// SIGTERM and SIGHUP end it at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "tests/program_run.h"
#include "tests/viewing_folder.h"

namespace kelto::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kPagePrompt[] = "Press any key to Continue: ";
constexpr char kNamePrompt[] = "Enter File Name: ";

// Whether a process other than this one has `file` open, looked up in /proc (for at most 10 s).
bool OpenedByAnotherProcess(const fs::path& file) {
  const std::string own = std::to_string(getpid());
  for (int attempt = 0; attempt < 2000; ++attempt) {
    std::error_code error;
    for (const auto& process : fs::directory_iterator("/proc", error)) {
      const std::string pid = process.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos || pid == own) continue;
      for (const auto& fd : fs::directory_iterator(process.path() / "fd", error)) {
        if (fs::read_symlink(fd.path(), error) == file) return true;
      }
    }
    usleep(5000);
  }
  return false;
}

using SignalsTest = ViewingFolderTest;

TEST_F(SignalsTest, SigintAtThePagePromptBreaksAfterTheNextKey) {
  RunningProgram program(folder_.path());
  program.WriteInput("data.bin\r");
  ASSERT_TRUE(program.AwaitOutput(kPagePrompt));
  program.Signal(SIGINT);
  // The key must come after the break was struck, or it may be read first and the break then
  // wait for the next page's key.
  program.AwaitSignalTaken(SIGINT);
  program.WriteInput("k");  // the page key; input stays open, so only the break can end it
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.exit_code, 0);
  ASSERT_GE(result.output.size(), 7u);
  EXPECT_EQ(result.output.substr(result.output.size() - 7), "*Break*");
  EXPECT_EQ(result.errors, "");
}

TEST_F(SignalsTest, SigtermAndSighupEndAtOnceWithTheSignalsCode) {
  const struct {
    const char* name;
    int signal;
    std::string input;
    const char* waiting_at;
  } cases[] = {
      {"SIGTERM at the page prompt", SIGTERM, "data.bin\r", kPagePrompt},
      {"SIGTERM at the name prompt", SIGTERM, "", kNamePrompt},
      {"SIGHUP at the page prompt", SIGHUP, "data.bin\r", kPagePrompt},
  };
  const std::set<std::string> before = Names(folder_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program(folder_.path());
    if (!c.input.empty()) program.WriteInput(c.input);
    ASSERT_TRUE(program.AwaitOutput(c.waiting_at));
    program.Signal(c.signal);
    const ProgramResult result = program.Wait();
    EXPECT_EQ(result.exit_code, 128 + c.signal);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output.find("*Break*"), std::string::npos);
    EXPECT_EQ(Names(folder_.path()), before) << "nothing left behind";
  }
}

TEST_F(SignalsTest, OutputWithoutAReaderEndsTheProgramCleanlyAsSigpipe) {
  const fs::path shots = folder_.path() / "shots";
  fs::create_directory(shots);
  const ProgramResult result =
      RunProgram(folder_.path(), NameAndKeys("data.bin", 58),
                 {.arguments = {"--screenshots=" + shots.string()}, .output_to_closed_pipe = true});
  EXPECT_EQ(result.exit_code, 128 + SIGPIPE);
  EXPECT_EQ(result.errors, "");
  // The end ran: the last screen was taken just before the start mode came back.
  EXPECT_TRUE(fs::exists(shots / "exit.png"));
}

TEST_F(SignalsTest, SigtermEndsAReadThatWaitsOnADeviceCleanly) {
  // A FIFO whose writer stays silent: the page's read waits on it.
  const fs::path fifo = folder_.path() / "silent";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path shots = folder_.path() / "shots";
  fs::create_directory(shots);
  // The test holds a writer from the start, so the FIFO never reaches its end. Not inherited:
  // the program's own open of the FIFO is what tells that it got past the name.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  RunningProgram program(folder_.path(), {.arguments = {"--screenshots=" + shots.string()}});
  program.WriteInput("silent\r");
  ASSERT_TRUE(OpenedByAnotherProcess(fifo)) << "the program never opened the FIFO";
  // Time to get from the open into the read; should the signal come earlier, the end is the
  // same clean one, reached at the next check.
  usleep(200 * 1000);
  program.Signal(SIGTERM);
  const ProgramResult result = program.Wait();
  close(writer);
  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  EXPECT_EQ(result.errors, "");
  // The clean end ran (it takes the last screen), not the last-resort end of the process.
  EXPECT_TRUE(fs::exists(shots / "exit.png"));
  EXPECT_EQ(result.output, "Hit CTRL + C at any time to Quit!\r\nEnter File Name: silent\r\n");
}

}  // namespace
}  // namespace kelto::testing
