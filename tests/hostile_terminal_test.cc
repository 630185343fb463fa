// The program in the terminal display on a pseudo-terminal that answers what the test chooses:
// sizes that no screen has, answers that come slowly or never end, pastes that never end, every
// signal that ends a program, a stop from the shell, a printer nobody reads and a limit on the
// files written. Whatever comes, the program goes on or ends as its rules say, with the terminal
// as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "host/process/sanitizers.h"
#include "tests/program_run.h"
#include "tests/pty_terminal.h"
#include "tests/viewing_folder.h"

namespace kelto::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr char kNamePrompt[] = "Enter File Name:";
// The end of "Press any key to Continue: ", whose blanks may be written as moves of the cursor.
constexpr char kPagePrompt[] = "Continue:";
// The end of "Hit any key to return to system", whose blanks the text screen may write as
// moves of the cursor.
constexpr char kExitPrompt[] = "system";
constexpr char kBreakKey[] = "\x1E";  // the terminal's stand-in for Ctrl+Break
// The most a terminal viewing may hold in memory, whatever the terminal says of itself.
constexpr long kPeakLimitKib = 16 * 1024;

// The answers of a terminal with sixel graphics, and of one with kitty's pictures.
const TerminalReply kSixelAttributes{"\x1B[c", "\x1B[?62;4;22c"};
const TerminalReply kKittyPictures{"\x1B_Gi=31,", "\x1B_Gi=31;OK\x1B\\"};

TerminalReply CellSize(const std::string& height, const std::string& width) {
  return {"\x1B[16t", "\x1B[6;" + height + ";" + width + "t"};
}
TerminalReply AreaSize(const std::string& height, const std::string& width) {
  return {"\x1B[14t", "\x1B[4;" + height + ";" + width + "t"};
}

// Whether SIGINT is set in one of the process's signal sets ("SigBlk", "ShdPnd"), from /proc.
bool HasSigintIn(pid_t pid, const std::string& set) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(set + ":")) {
      return (std::stoull(line.substr(set.size() + 1), nullptr, 16) >> (SIGINT - 1) & 1) != 0;
    }
  }
  return false;
}
bool BlocksSigint(pid_t pid) {
  return HasSigintIn(pid, "SigBlk");
}
// Sent and not yet taken by the program's signal thread, which a loaded machine may start late.
bool SigintPending(pid_t pid) {
  return HasSigintIn(pid, "ShdPnd");
}

class HostileTerminalTest : public ViewingFolderTest {
 protected:
  // The program in the terminal display.
  std::unique_ptr<PtyProgram> Start(PtyOptions options) {
    std::vector<std::string> arguments = {"--display=terminal"};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    options.arguments = arguments;
    return std::make_unique<PtyProgram>(folder_.path(), options);
  }
  std::unique_ptr<PtyProgram> StartViewing(PtyOptions options = {}) {
    options.arguments.push_back("data.bin");
    return Start(std::move(options));
  }

  // A page shown whole, with its prompt over the picture, after `from`.
  static bool AwaitPage(const PtyProgram& program, size_t from = 0) {
    return program.AwaitShown(kPagePrompt, from);
  }

  // After a break: its report, and the key that answers the exit prompt. The exit code, or -1
  // when the report or the end did not come.
  static int ReturnAfterBreak(PtyProgram& program, size_t from) {
    if (!program.AwaitShown("*Break*", from, std::chrono::seconds(20))) return -1;
    if (!program.AwaitShown(kExitPrompt, from)) return -1;
    // Keys struck in the prompt's short pause are emptied away: one until it ends.
    for (int attempt = 0; attempt < 100; ++attempt) {
      program.Type(" ");
      const int status = program.AwaitChange(milliseconds(200));
      if (status != -1) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return -1;
  }
  // The break typed at the page prompt, where it acts after the next key, and the end the rules
  // give it.
  static int BreakAndReturn(PtyProgram& program) {
    const size_t from = program.Shown().size();
    program.Type(kBreakKey);
    program.Type(" ");
    return ReturnAfterBreak(program, from);
  }

  static void ExpectTerminalAsBefore(const PtyProgram& program) {
    EXPECT_TRUE(SameModes(program.Modes(), program.modes_before()));
    const std::string shown = program.Shown();
    EXPECT_TRUE(LeftOnNormalScreen(shown));
    const size_t hidden = shown.rfind("\x1B[?25l");
    const size_t visible = shown.rfind("\x1B[?25h");
    EXPECT_TRUE(hidden == std::string::npos || (visible != std::string::npos && visible > hidden))
        << "the cursor is shown again";
  }
};

// A cell, an area or a pixel size that no screen has, with and without a picture protocol: the
// first page still comes, in a few megabytes, and the break still ends the program.
TEST_F(HostileTerminalTest, AnySizeTheTerminalTellsGivesPageOneInLittleMemory) {
  const struct {
    const char* name;
    int width_pixels;
    int height_pixels;
    std::vector<TerminalReply> replies;
    int columns = 100;
    int rows = 30;
  } cases[] = {
      {"sixel, 65535 x 65535 cells of 1 pixel", 65535, 65535, {kSixelAttributes}, 65535, 65535},
      {"half blocks, 65535 x 65535 cells", 0, 0, {kPlainAttributes}, 65535, 65535},
      {"sixel, no size told", 0, 0, {kSixelAttributes}},
      {"sixel, TIOCGWINSZ 1 x 1", 1, 1, {kSixelAttributes}},
      {"sixel, TIOCGWINSZ 65535 x 65535", 65535, 65535, {kSixelAttributes}},
      {"kitty, TIOCGWINSZ 65535 x 65535", 65535, 65535, {kKittyPictures, kPlainAttributes}},
      {"kitty, TIOCGWINSZ 1000 x 65535", 1000, 65535, {kKittyPictures, kPlainAttributes}},
      {"sixel, cells of 0", 0, 0, {CellSize("0", "0"), kSixelAttributes}},
      {"sixel, cells of 1", 0, 0, {CellSize("1", "1"), kSixelAttributes}},
      {"kitty, cells of 1000", 0, 0, {CellSize("1000", "1000"), kKittyPictures, kPlainAttributes}},
      {"sixel, cells of 65535", 0, 0, {CellSize("65535", "65535"), kSixelAttributes}},
      {"sixel, cells of 999999", 0, 0, {CellSize("999999", "999999"), kSixelAttributes}},
      {"kitty, cells of 999999",
       0,
       0,
       {CellSize("999999", "999999"), kKittyPictures, kPlainAttributes}},
      {"sixel, an area of 0", 0, 0, {AreaSize("0", "0"), kSixelAttributes}},
      {"sixel, an area of 1000", 0, 0, {AreaSize("1000", "1000"), kSixelAttributes}},
      {"kitty, an area of 65535",
       0,
       0,
       {AreaSize("65535", "65535"), kKittyPictures, kPlainAttributes}},
      {"sixel, an area of 999999", 0, 0, {AreaSize("999999", "999999"), kSixelAttributes}},
      {"kitty, an area of 99999999999",
       0,
       0,
       {AreaSize("99999999999", "99999999999"), kKittyPictures, kPlainAttributes}},
      {"sixel, XTSMGRAPHICS 65535",
       0,
       0,
       {AreaSize("65535", "65535"), {"\x1B[?2;4;0S", "\x1B[?2;0;65535;65535S"}, kSixelAttributes}},
      {"half blocks, cells of 999999", 0, 0, {CellSize("999999", "999999"), kPlainAttributes}},
  };
  long largest_peak = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.width_pixels = c.width_pixels;
    options.height_pixels = c.height_pixels;
    options.columns = c.columns;
    options.rows = c.rows;
    options.replies = c.replies;
#ifndef KELTO_SANITIZER
    // Room for the program and its libraries, and not for a picture of gigabytes (a
    // sanitizer's shadow memory would not fit in it).
    options.address_space_limit = 512ll << 20;
#endif
    const std::unique_ptr<PtyProgram> program = StartViewing(options);
    if (!AwaitPage(*program)) {
      ADD_FAILURE() << "no page: " << program->Errors();
      continue;
    }
    const long peak = program->PeakResidentKib();
    largest_peak = std::max(largest_peak, peak);
    std::cout << c.name << ": peak " << peak << " KiB\n";
#ifndef KELTO_SANITIZER
    EXPECT_LT(peak, kPeakLimitKib);
#endif
    EXPECT_EQ(BreakAndReturn(*program), 0);
    EXPECT_EQ(program->Errors(), "");
    ExpectTerminalAsBefore(*program);
  }
  std::cout << "the largest peak of a terminal viewing: " << largest_peak << " KiB\n";
}

// A SIGINT in the first moments of the program, before it reads a key, with FILE given (its
// name typed at the prompt at once) and the terminal perhaps still cooked: a break every time.
TEST_F(HostileTerminalTest, AnEarlySigintIsABreak) {
#ifdef KELTO_THREAD_SANITIZER
  GTEST_SKIP() << "ThreadSanitizer's run time meets a signal in the first milliseconds itself";
#endif
  constexpr int kRuns = 10;
  for (const int delay : {2, 10, 50, 150}) {
    int breaks = 0;
    for (int run = 0; run < kRuns; ++run) {
      const std::unique_ptr<PtyProgram> program = StartViewing();
      // From the moment the program holds SIGINT back for itself: its first instructions, or
      // in a sanitizer's build the start of main, after the sanitizer's own set-up.
      for (int look = 0; look < 20000 && !BlocksSigint(program->pid()); ++look) usleep(100);
      usleep(static_cast<useconds_t>(delay) * 1000);
      program->Signal(SIGINT);
      // A break that finds the first page's prompt acts after its key, as at any page prompt:
      // it ends the program before the second page. Waited for, not timed: a loaded machine
      // may take the signal and draw the first page late, and no key is typed before the
      // signal is taken.
      const auto given_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (SigintPending(program->pid()) && std::chrono::steady_clock::now() < given_up) {
        std::this_thread::sleep_for(milliseconds(1));
      }
      std::this_thread::sleep_for(milliseconds(300));
      while (program->Shown().find(kPagePrompt) == std::string::npos &&
             program->Shown().find("*Break*") == std::string::npos &&
             std::chrono::steady_clock::now() < given_up) {
        std::this_thread::sleep_for(milliseconds(20));
      }
      if (program->Shown().find(kPagePrompt) != std::string::npos) program->Type(" ");
      const int exit_code = ReturnAfterBreak(*program, 0);
      const std::string shown = program->Shown();
      const size_t first_page = shown.find(kPagePrompt);
      if (exit_code == 0 && (first_page == std::string::npos ||
                             shown.find(kPagePrompt, first_page + 1) == std::string::npos)) {
        ++breaks;
        ExpectTerminalAsBefore(*program);
      } else {
        ADD_FAILURE() << delay << " ms: " << ::testing::PrintToString(shown.substr(0, 2000));
      }
    }
    std::cout << "a SIGINT " << delay << " ms after the start: " << breaks << " breaks of " << kRuns
              << "\n";
    EXPECT_EQ(breaks, kRuns) << delay << " ms";
  }
}

// Every signal whose default action ends a process: the terminal is set back, and the process
// ends with that signal.
TEST_F(HostileTerminalTest, EverySignalThatEndsTheProgramSetsTheTerminalBack) {
  const int signals[] = {SIGTERM,   SIGHUP,    SIGQUIT,      SIGUSR1,  SIGUSR2, SIGALRM,
                         SIGXCPU,   SIGVTALRM, SIGPROF,      SIGSYS,   SIGTRAP, SIGPWR,
                         SIGSTKFLT, SIGIO,     SIGRTMIN + 2, SIGRTMAX, SIGSEGV, SIGABRT};
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    const std::unique_ptr<PtyProgram> program = StartViewing();
    if (!AwaitPage(*program)) {
      ADD_FAILURE() << "no page: " << program->Errors();
      continue;
    }
    program->Signal(signal);
    const int exit_code = program->AwaitEnd();
#ifdef KELTO_SANITIZER
    // The sanitizer meets a SIGSEGV with its report and exit code of its own.
    if (signal == SIGSEGV) {
      EXPECT_NE(exit_code, 0);
    } else {
      EXPECT_EQ(exit_code, 128 + signal);
    }
#else
    EXPECT_EQ(exit_code, 128 + signal);
#endif
    ExpectTerminalAsBefore(*program);
  }
}

// A stop from the shell: the terminal as it was while the program is stopped, and taken again,
// with the page drawn anew, once it goes on; a SIGSTOP, which nothing can meet, is followed by
// the same taking again.
TEST_F(HostileTerminalTest, AStopSetsTheTerminalBackAndGoingOnDrawsAgain) {
  for (const int stop : {SIGTSTP, SIGSTOP}) {
    SCOPED_TRACE(strsignal(stop));
    const std::unique_ptr<PtyProgram> program = StartViewing();
    ASSERT_TRUE(AwaitPage(*program));
    const size_t before_stop = program->Shown().size();
    program->Signal(stop);
    const int stopped = program->AwaitChange();
    ASSERT_TRUE(WIFSTOPPED(stopped)) << stopped;
    if (stop == SIGTSTP) {
      EXPECT_EQ(WSTOPSIG(stopped), SIGTSTP);
      EXPECT_TRUE(SameModes(program->Modes(), program->modes_before()));
      // Written before the stop; read here once the terminal has passed it on.
      EXPECT_TRUE(program->AwaitShown("\x1B[?1049l", before_stop, std::chrono::seconds(5)));
      EXPECT_TRUE(LeftOnNormalScreen(program->Shown()));
    }
    const size_t from = program->Shown().size();
    program->Signal(SIGCONT);
    EXPECT_TRUE(WIFCONTINUED(program->AwaitChange()));
    EXPECT_TRUE(program->AwaitShown("\x1B[?1049h", from));
    EXPECT_TRUE(AwaitPage(*program, from)) << "the page is drawn again";
    EXPECT_EQ(program->Modes().c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw again";
    EXPECT_EQ(BreakAndReturn(*program), 0);
    ExpectTerminalAsBefore(*program);
  }
}

// No display on a terminal: the texts are written to it as into a pipe, Enter ends the name
// whether the terminal sends CR or LF, and Ctrl+C (the terminal's SIGINT) breaks.
TEST_F(HostileTerminalTest, NoDisplayOnATerminalShowsTheTextsAndTakesEnterAndCtrlC) {
#ifdef KELTO_THREAD_SANITIZER
  // Its run time's own thread may be the one a typed Ctrl+C's SIGINT is given to, and ends
  // the process there (seen once in five runs).
  GTEST_SKIP() << "ThreadSanitizer's run time may take the terminal's SIGINT itself";
#endif
  PtyOptions options;
  options.arguments = {"--display=none"};
  PtyProgram program(folder_.path(), options);
  ASSERT_TRUE(program.AwaitShown(kNamePrompt));
  program.Type("data.bin\r");  // the terminal's ICRNL makes it LF
  ASSERT_TRUE(program.AwaitShown(kPagePrompt)) << program.Shown();
  const size_t from = program.Shown().size();
  program.Type("\x03");
  EXPECT_TRUE(program.AwaitShown("*Break*", from, std::chrono::seconds(10))) << program.Shown();
  EXPECT_EQ(program.AwaitEnd(), 0);
  EXPECT_TRUE(SameModes(program.Modes(), program.modes_before()));
}

// A paste that never ends ends after a while; the break typed after it acts.
TEST_F(HostileTerminalTest, APasteThatNeverEndsEndsAfterAWhile) {
  const std::unique_ptr<PtyProgram> program = Start({});
  ASSERT_TRUE(program->AwaitShown(kNamePrompt));
  program->Type("\x1B[200~abc");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const size_t from = program->Shown().size();
  program->Type("\x03");  // Ctrl+C at the name prompt
  EXPECT_EQ(ReturnAfterBreak(*program, from), 0) << program->Shown().substr(from);
  ExpectTerminalAsBefore(*program);
}

// The break typed after a paste far longer than anything takes (the name's 255 characters)
// acts as soon as the terminal has passed the paste on, not once the program has been offered
// each of its characters.
TEST_F(HostileTerminalTest, ABreakAfterAHugePasteActs) {
  const std::unique_ptr<PtyProgram> program = Start({});
  ASSERT_TRUE(program->AwaitShown(kNamePrompt));
  const size_t from = program->Shown().size();
  // Written beside the wait: the terminal takes it only as fast as the program reads.
  std::thread typist([&program] {
    program->Type("\x1B[200~" + std::string(5 << 20, 'a') + "\x1B[201~" + kBreakKey);
  });
  const auto start = std::chrono::steady_clock::now();
  const int exit_code = ReturnAfterBreak(*program, from);
  const auto took = std::chrono::steady_clock::now() - start;
  typist.join();
  EXPECT_EQ(exit_code, 0);
  std::cout << "the break behind a paste of 5 MB: "
            << std::chrono::duration_cast<milliseconds>(took).count() << " ms\n";
  ExpectTerminalAsBefore(*program);
}

// Answers whose bytes come slowly are still answers, and a string of the terminal's that never
// ends types nothing: the name typed after them is the name.
TEST_F(HostileTerminalTest, SlowAndUnendedAnswersTypeNothing) {
  const struct {
    const char* name;
    std::vector<TerminalReply> replies;
    int byte_gap;
  } cases[] = {
      {"bytes 20 ms apart", {CellSize("20", "10"), kPlainAttributes}, 20},
      {"bytes 60 ms apart", {CellSize("20", "10"), kPlainAttributes}, 60},
      {"an OSC without its end", {{"\x1B[c", "\x1B[?62;22c\x1B]zz"}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.replies = c.replies;
    options.byte_gap = milliseconds(c.byte_gap);
    const std::unique_ptr<PtyProgram> program = Start(options);
    ASSERT_TRUE(program->AwaitShown(kNamePrompt));
    // Once everything the terminal answers has come.
    std::this_thread::sleep_for(milliseconds(500 + 40 * c.byte_gap));
    program->Type("data.bin\r");
    EXPECT_TRUE(AwaitPage(*program)) << program->Errors();
    EXPECT_EQ(BreakAndReturn(*program), 0);
    ExpectTerminalAsBefore(*program);
  }
}

// A printer that cannot take the echo (a FIFO nobody reads) does not hold the program: the
// echo's failure is the printer's error, and the break still acts.
TEST_F(HostileTerminalTest, APrinterNobodyReadsHoldsNothing) {
  const fs::path printer = folder_.path() / "printer";
  ASSERT_EQ(mkfifo(printer.c_str(), 0600), 0);
  PtyOptions options;
  // The kitty keyboard protocol, in which a terminal sends Ctrl+PrtSc.
  options.replies = {{"\x1B[?u", "\x1B[?0u"}, kPlainAttributes};
  options.arguments = {"--printer=" + printer.string()};
  const std::unique_ptr<PtyProgram> program = StartViewing(options);
  ASSERT_TRUE(AwaitPage(*program));
  program->Type("\x1B[57361;5u");  // Ctrl+PrtSc: the echo on
  program->Type(" ");              // the next page, whose prompt goes to the printer too
  std::this_thread::sleep_for(milliseconds(500));
  const size_t from = program->Shown().size();
  program->Signal(SIGINT);
  program->Type(" ");
  const int end = program->AwaitChange(std::chrono::seconds(10));
  if (end == -1) {
    // The break's report and the exit prompt, or the printer's error report and its prompt.
    EXPECT_TRUE(program->AwaitShown(kExitPrompt, from, std::chrono::seconds(10)))
        << program->Shown().substr(from);
    for (int attempt = 0; attempt < 100 && program->AwaitChange(milliseconds(200)) == -1;
         ++attempt) {
      program->Type(" ");
    }
  }
  EXPECT_NE(program->Errors().find("cannot print to"), std::string::npos) << program->Errors();
  ExpectTerminalAsBefore(*program);
}

// A limit on the size of the files written (ulimit -f 0): the screenshots cannot be written, the
// program says so and goes on, and leaves no part of a file behind.
TEST_F(HostileTerminalTest, ALimitOnFileSizesLeavesNothingBehind) {
#ifdef KELTO_THREAD_SANITIZER
  GTEST_SKIP() << "ThreadSanitizer's run time writes a file before the program starts";
#endif
  const fs::path shots = folder_.path() / "shots";
  fs::create_directory(shots);
  PtyOptions options;
  options.arguments = {"--screenshots=" + shots.string()};
  options.file_size_limit = 0;
  options.errors_on_terminal = true;  // no file can take them
  const std::unique_ptr<PtyProgram> program = StartViewing(options);
  ASSERT_TRUE(AwaitPage(*program)) << ::testing::PrintToString(program->Shown());
  EXPECT_EQ(BreakAndReturn(*program), 0);
  EXPECT_NE(program->Shown().find("cannot write a screenshot"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(shots)) << fs::directory_iterator(shots)->path();
  ExpectTerminalAsBefore(*program);
}

}  // namespace
}  // namespace kelto::testing
