// The trap's rules and the ends of the program, on the whole run time with streams in memory.
#include "services/errors/program_life.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "services/files/memory_dos_drive.h"
#include "services/run_time.h"

namespace kelto {
namespace {

// What a report has between its message and the address; the module name is padded to eight
// characters, hence the run of spaces.
constexpr char kReportTail[] = " in line No line number in module KELTO    at address ";

struct Outcome {
  int exit_code;
  std::string output;
};

// Runs `main_flow` on a run time whose standard input and output are redirected to memory.
Outcome RunRedirected(const std::function<void(RunTime&)>& main_flow, StartupFacts facts = {},
                      std::string input = {}) {
  // The streams, drive and printer are declared before the run time built on them, so they are
  // destroyed after it.
  MemoryStandardStreams streams(std::move(input), true, true);
  MemoryDosDrive drive;
  MemoryPrinterPort printer;
  auto run_time = std::make_unique<RunTime>(Machine{streams, drive, printer});
  const int exit_code = run_time->Run(facts, [&] { main_flow(*run_time); });
  return {exit_code, streams.output()};
}

// 255 is the highest number that the trap takes. The handler ends the program itself, so the exit
// code is 0 and nothing is written.
TEST(ErrorTrap, TakesOrdinaryErrorsOnceAHandlerIsArmed) {
  int handled = 0;
  const Outcome outcome = RunRedirected([&](RunTime& run_time) {
    run_time.ArmErrorTrap([&] {
      ++handled;
      EXPECT_EQ(run_time.error_state().current_error, 255);
      EXPECT_TRUE(run_time.error_state().in_handler);
      run_time.EndProgram();
    });
    throw RunError(255);
  });
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output, "");  // the handler ended normally: no report
}

// Each case breaks one condition of the trap: 53 is an ordinary number but no handler is armed,
// while 9000h is refused although one is. Both end in a report, still with exit code 0.
TEST(ErrorTrap, NeverTakesWhatItMayNot) {
  struct Case {
    const char* what;
    uint16_t error;
    bool arm;
    const char* report;
  };
  const Case cases[] = {
      {"no handler armed", 53, false, "File not found"},
      {"a number above 255", 0x9000, true, "String space corrupt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool handled = false;
    const Outcome outcome = RunRedirected([&](RunTime& run_time) {
      // Sets the location that the report must name, printed as 1000:0040.
      run_time.StatementCheck({0x1000, 0x0040});
      if (c.arm) run_time.ArmErrorTrap([&] { handled = true; });
      throw RunError(c.error);
    });
    EXPECT_FALSE(handled);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.output, std::string("\r\n") + c.report + kReportTail + "1000:0040\r\n");
  }
}

// The trap takes the first error, 6, but not the second, raised while in_handler is set. Had it
// taken that one too, `handled` would be 2, as the handler armed inside also counts.
TEST(ErrorTrap, AnErrorInsideTheHandlerIsReported) {
  int handled = 0;
  const Outcome outcome = RunRedirected([&](RunTime& run_time) {
    run_time.ArmErrorTrap([&] {
      ++handled;
      // Arming again stores the same handler and changes nothing else.
      run_time.ArmErrorTrap([&] { ++handled; });
      EXPECT_TRUE(run_time.error_state().in_handler);
      EXPECT_EQ(run_time.error_state().current_error, 6);
      run_time.StatementCheck({0x1000, 0x00D0});
      throw RunError(ErrorNumber::kIllegalFunctionCall);
    });
    // This location must not show up in the report: the check inside the handler replaces it with
    // 1000:00D0, where the reported error arises.
    run_time.StatementCheck({0x1100, 0x0030});
    throw RunError(ErrorNumber::kOverflow);
  });
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(outcome.output,
            std::string("\r\nIllegal function call") + kReportTail + "1000:00D0\r\n");
}

// A service raises its error from inside the call, so control goes to the handler and never comes
// back to the statement after SetPixel.
TEST(ErrorTrap, ServiceErrorsAbandonTheOperationAndReachTheHandler) {
  bool handled = false;
  const Outcome outcome = RunRedirected([&](RunTime& run_time) {
    run_time.ArmErrorTrap([&] {
      handled = true;
      EXPECT_EQ(run_time.error_state().current_error, 5);
      run_time.EndProgram();
    });
    run_time.SetPixel(0, 0, 1);  // error 5 in the text mode
    ADD_FAILURE() << "the failing operation returned";
  });
  EXPECT_TRUE(handled);
  EXPECT_EQ(outcome.exit_code, 0);
}

// Builds the run time itself instead of using RunRedirected, because the open files must be
// counted after Run has returned. The count of 2 before the end proves that the 0 afterwards comes
// from closing.
TEST(ProgramEnd, ShutdownClosesEveryFile) {
  MemoryStandardStreams streams({}, true, true);
  MemoryDosDrive drive;
  drive.tree().Add("/dev/null", HostKind::kCharacterDevice);
  MemoryPrinterPort printer;
  RunTime run_time(Machine{streams, drive, printer});
  const int exit_code = run_time.Run({}, [&] {
    run_time.OpenFile("/dev/null", 3, -1, 1);
    run_time.OpenFile("/dev/null", 4, -1, 1);
    EXPECT_EQ(run_time.files().open_count(), 2u);
    run_time.EndProgram();
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(run_time.files().open_count(), 0u);
}

TEST(ProgramEnd, BreakEndWritesBreakWithoutLineEnds) {
  const Outcome outcome = RunRedirected([&](RunTime& run_time) {
    // A break request takes effect at the next StatementCheck, so both fields are set by hand
    // before that call.
    run_time.keyboard_state().break_request = 1;
    run_time.keyboard_state().pending = 1;
    run_time.StatementCheck({0x1000, 0x0010});
    ADD_FAILURE() << "the break did not end the program";
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output, "*Break*");
}

// The input holds a single byte: the first ReadKey returns it, and the second finds the end and
// ends the program with exit code 0 and no message.
TEST(ProgramEnd, EndOfRedirectedInputAtAKeyEndsQuietly) {
  const Outcome outcome = RunRedirected(
      [&](RunTime& run_time) {
        EXPECT_EQ(run_time.ReadKey(1, 0x7FFF), "a");
        run_time.ReadKey(1, 0x7FFF);
        ADD_FAILURE() << "the end of the input did not end the program";
      },
      {}, "a");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output, "");
}

TEST(ProgramEnd, ExitPromptWaitsForAKeyOnTheConsole) {
  // Neither stream is redirected here, so direct output goes to the screen and the key comes from
  // the keyboard.
  MemoryStandardStreams streams({}, false, false);
  MemoryDosDrive drive;
  MemoryPrinterPort printer;
  auto run_time = std::make_unique<RunTime>(Machine{streams, drive, printer});
  run_time->life().set_exit_pause(std::chrono::milliseconds(0));
  StartupFacts facts;
  // Without a console keyboard, standard input would count as redirected and the prompt would not
  // wait for the pushed keys.
  facts.console_keyboard = true;
  std::atomic<bool> ended = false;
  // Keys come until the program has ended: the prompt empties the type-ahead before it waits.
  std::thread keyboard([&] {
    while (!ended) {
      run_time->keyboard_state().buffer.Push({' ', 0x39});
      run_time->keyboard_state().wakeup.Notify();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const int exit_code = run_time->Run(facts, [&] {
    run_time->ClearScreen(-1);
    run_time->StatementCheck({0x1000, 0x0040});
    throw RunError(ErrorNumber::kFileNotFound);
  });
  // Must come before the join, since the keyboard thread loops until it sees this flag. The flag
  // is atomic because two threads use it.
  ended = true;
  keyboard.join();
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(streams.output(), "");  // the report and the prompt are on the screen
  const DisplayState& screen = run_time->display_state();
  // The report opens with a line end on the cleared screen, so its message stands in row 2. The
  // prompt, exactly 31 characters long, is in row 4, and the report's row is compared over the
  // same width.
  std::string row2, row4;
  for (int column = 1; column <= 31; ++column) {
    row2 += static_cast<char>(screen.text.Get(2, column).character);
    row4 += static_cast<char>(screen.text.Get(4, column).character);
  }
  EXPECT_EQ(row2, "File not found in line No line ");
  EXPECT_EQ(row4, "Hit any key to return to system");
}

// Each case clears one fact through a member pointer and leaves the others at their defaults, so
// only that failure can occur. The two lowest-layer failures exit with 255, the others with 0.
// Only the string space failure carries a location, which is 0000:0000 because no step has run
// yet.
TEST(Startup, FailuresTakeTheirForms) {
  struct Case {
    const char* what;
    bool StartupFacts::*fact;
    int exit_code;
    const char* output;
  };
  const Case cases[] = {
      {"stack", &StartupFacts::enough_memory_for_stack, 255,
       "\r\nrun-time error R6000\r\n- stack overflow\r\n"},
      {"coprocessor test", &StartupFacts::coprocessor_passes_test, 255,
       "\r\nrun-time error R6002\r\n- floating point not loaded\r\n"},
      {"machine set-up", &StartupFacts::machine_set_up, 0,
       "\r\nError during run-time initialization\r\n"},
      {"data room", &StartupFacts::enough_data_room, 0, "\r\nOut of memory\r\n"},
      {"string space", &StartupFacts::enough_string_space, 0,
       "\r\nOut of memory in line No line number in module KELTO    at address 0000:0000\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartupFacts facts;
    facts.*c.fact = false;
    bool ran = false;
    const Outcome outcome = RunRedirected([&](RunTime&) { ran = true; }, facts);
    EXPECT_FALSE(ran);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.output, c.output);
  }
}

TEST(Startup, No87ChoosesSoftwareArithmeticEvenWithACoprocessor) {
  StartupFacts facts;
  facts.no87 = "";
  const Outcome outcome = RunRedirected(
      [&](RunTime& run_time) {
        // The software path shows no difference in its results; that it was chosen shows in that
        // a failing coprocessor is not even tested.
        EXPECT_EQ(run_time.Arithmetic().Divide(7.0f, 2.0f), 3.5f);
        run_time.EndProgram();
      },
      [&] {
        // The same failed test without NO87 ends the start with R6002 and exit code 255, so
        // reaching the main flow shows that the variable was heeded.
        StartupFacts failing = facts;
        failing.coprocessor_passes_test = false;
        return failing;
      }());
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output, "");
}

}  // namespace
}  // namespace kelto
