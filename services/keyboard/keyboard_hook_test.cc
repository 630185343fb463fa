// The break, pause and echo keys by moment, through the whole run time: the keys come from a
// scripted key source, struck at once or by a device thread at the moments the program sleeps.
#include "services/keyboard/keyboard_hook.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "services/files/memory_dos_drive.h"
#include "services/keyboard/scripted_key_source.h"
#include "services/run_time.h"

namespace kelto {
namespace {

using scan::Bytes;
using scan::Concat;
using scan::Holding;
using scan::Tap;

// Runs short programs on a complete RunTime with in-memory streams, drive and printer, and checks
// when the keys caught by the hook take effect. A flow strikes keys itself while the program is
// busy, or script_ supplies them while it sleeps. The hook only records requests and
// StatementCheck carries them out, so the tests look at which steps around that call still ran,
// and at the output and screen kept after the run. The low byte FFh of this file number is what
// ReadKey accepts as the keyboard.
constexpr Int16 kKeyboard{0x7FFF};
constexpr char kBreak[] = "*Break*";

// Fixture around one program run: script_ must be set before Run, Strike works only inside the
// flow because keys_ points to a local of Run, and output_ and screen_ are filled once the program
// has ended.
class KeyboardHookTest : public ::testing::Test {
 protected:
  // Runs `flow` as the main flow: texts go to standard output, so that "*Break*" is seen there
  // and no exit prompt waits; the keyboard is the console's.
  int Run(const std::function<void(RunTime&)>& flow, bool output_redirected = true) {
    MemoryStandardStreams streams("", false, output_redirected);
    MemoryDosDrive drive;
    MemoryPrinterPort printer;
    RunTime run_time(Machine{streams, drive, printer});
    run_time.life().set_exit_pause(std::chrono::milliseconds(0));
    // Declared after run_time, so it is destroyed before the keyboard state it strikes into.
    ScriptedKeySource keys(run_time.keyboard_state());
    keys_ = &keys;
    StartupFacts facts;
    facts.console_keyboard = true;
    if (script_) keys.StrikeWhenAsleep(*script_);
    const int code = run_time.Run(facts, [&] {
      // Until the hook is installed, struck bytes go straight to the BIOS, and Ctrl+Break would be
      // stored as a key instead of a request.
      run_time.StatementCheck({});  // the first check installs the hook
      flow(run_time);
      run_time.EndProgram();
    });
    keys.Join();
    output_ = streams.output();
    screen_ = ScreenText(run_time.display_state());
    return code;
  }
  // Joins the rows without line breaks, so a search also finds a text that runs on from one row
  // into the next.
  static std::string ScreenText(const DisplayState& display) {
    std::string text;
    for (int row = 1; row <= display.rows; ++row) {
      for (int column = 1; column <= display.columns; ++column) {
        text.push_back(static_cast<char>(display.text.Get(row, column).character));
      }
    }
    return text;
  }

  void Strike(const Bytes& bytes) { keys_->Strike(bytes); }

  std::optional<std::vector<Bytes>> script_;
  ScriptedKeySource* keys_ = nullptr;
  std::string output_;
  std::string screen_;
};

TEST_F(KeyboardHookTest, CtrlBreakWhileDrawingEndsAtTheNextCheck) {
  int steps_after = 0;
  const int code = Run([&](RunTime& rt) {
    rt.SetScreenMode(9);
    Strike(scan::CtrlBreak());
    rt.SetPixel(0, 0, 1);  // the step under way is finished
    rt.StatementCheck({});
    ++steps_after;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(steps_after, 0);
  EXPECT_EQ(output_, kBreak);
}

// ReadKey waits without polling: its wait looks at the buffer and at termination, not at pending
// requests. The break therefore stays recorded until the StatementCheck after the key.
TEST_F(KeyboardHookTest, CtrlBreakAtThePagePromptWaitsForTheNextKey) {
  // Asleep in ReadKey: Ctrl+Break wakes it, and it sleeps on; the next key is the page key.
  script_ = {scan::CtrlBreak(), Tap(ScanCode::kA)};
  std::string key;
  // True only between the key and the check, so a value still true after the run shows that
  // StatementCheck did not return.
  bool checked = false;
  Run([&](RunTime& rt) {
    key = rt.ReadKey(1, kKeyboard);
    rt.ClearScreen(0);  // the step after the key completes
    checked = true;
    rt.StatementCheck({});
    checked = false;
  });
  EXPECT_EQ(key, "a");
  EXPECT_TRUE(checked);
  EXPECT_EQ(output_, kBreak);
}

// Ctrl+C makes no request in the hook. It is stored with character code 03h, which ReadKey returns
// untranslated.
TEST_F(KeyboardHookTest, CtrlCAtThePagePromptIsAKey) {
  script_ = {Holding(ScanCode::kCtrl, Tap(ScanCode::kC))};
  std::string key;
  Run([&](RunTime& rt) {
    key = rt.ReadKey(1, kKeyboard);
    rt.StatementCheck({});
  });
  EXPECT_EQ(key, "\x03");
  EXPECT_EQ(output_, "");
}

TEST_F(KeyboardHookTest, KeysStruckWhileDrawingPassLaterPromptsOneEach) {
  script_ = {Tap(ScanCode::kZ)};
  std::string keys;
  Run([&](RunTime& rt) {
    Strike(Concat({Tap(ScanCode::kA), Tap(ScanCode::kQ), Tap(ScanCode::kC)}));
    // The count is taken with three keys already in the buffer, so three reads must leave it
    // unchanged.
    const uint64_t sleeps = rt.keyboard_state().wakeup.sleeps();
    for (int page = 0; page < 3; ++page) {
      rt.StatementCheck({});
      keys += rt.ReadKey(1, kKeyboard);
    }
    EXPECT_EQ(rt.keyboard_state().wakeup.sleeps(), sleeps) << "no prompt waited";
    keys += rt.ReadKey(1, kKeyboard);  // the fourth waits for the script's key
  });
  EXPECT_EQ(keys, "aqcz");
}

// Shift and Ctrl still reach the BIOS during a pause, while Alt, Ins and the lock keys are
// swallowed. None of them makes a pause request, so TakeRequests finds nothing to do and sleeps
// again.
TEST_F(KeyboardHookTest, CtrlNumLockPausesUntilAKeyThatIsNotSeen) {
  // Each of these wakes the paused program, which stands still and sleeps again; the last one
  // resumes it.
  script_ = {Tap(ScanCode::kLeftShift), Tap(ScanCode::kRightShift), Tap(ScanCode::kCtrl),
             Tap(ScanCode::kAlt),       Tap(ScanCode::kKeypad0),    Tap(ScanCode::kCapsLock),
             Tap(ScanCode::kNumLock),   Tap(ScanCode::kScrollLock), {scan::Make(ScanCode::kA)}};
  int steps = 0;
  Run([&](RunTime& rt) {
    Strike(scan::CtrlNumLock());
    rt.StatementCheck({});
    ++steps;
    EXPECT_FALSE(rt.keyboard().KeyCheck()) << "the resuming key is not seen";
    EXPECT_FALSE(rt.keyboard_state().hook_paused.load());
    // The release of the resuming key is struck after the pause, because a paused hook counts a
    // release like a press.
    Strike({scan::Break(ScanCode::kA)});
    Strike(Tap(ScanCode::kA));
    EXPECT_EQ(rt.ReadKey(1, kKeyboard), "a") << "Caps Lock, struck while paused, did not toggle";
  });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(output_, "");
}

// A paused hook turns Ctrl+Break into a pause request, which switches the pause off. The second
// check would end the program if a break had been recorded as well.
TEST_F(KeyboardHookTest, CtrlBreakWhilePausedResumes) {
  script_ = {scan::CtrlBreak()};
  bool resumed = false;
  Run([&](RunTime& rt) {
    Strike(scan::CtrlNumLock());
    rt.StatementCheck({});
    resumed = true;
    rt.StatementCheck({});
  });
  EXPECT_TRUE(resumed);
  EXPECT_EQ(output_, "") << "no break";
}

TEST_F(KeyboardHookTest, KeyPollTakesEchoThenPauseThenBreak) {
  bool printer_echo = false;
  Run([&](RunTime& rt) {
    KeyboardState& state = rt.keyboard_state();
    state.echo_request = 1;
    state.pause_request = 1;
    state.break_request = 1;
    // Set last, as the hook does, since TakeRequests looks at the requests only when pending is
    // set.
    state.pending = 1;
    printer_echo = true;  // seen only if the check returns
    try {
      // One call takes all three: echo goes on, the pause is set, then the break clears both
      // copies of it. The loop reaches the break before it would sleep, so no script is needed.
      rt.StatementCheck({});
    } catch (...) {
      printer_echo = state.printer_echo;
      EXPECT_FALSE(state.paused);
      EXPECT_FALSE(state.hook_paused.load());
      // The end of the program travels as an exception and must go on to Run.
      throw;
    }
  });
  EXPECT_TRUE(printer_echo);
  EXPECT_EQ(output_, kBreak);
}

TEST_F(KeyboardHookTest, CtrlAltBreakAndCtrlAltNumLockAreSwallowed) {
  std::string key;
  Run([&](RunTime& rt) {
    Strike(Holding(ScanCode::kAlt, Concat({scan::CtrlBreak(), scan::CtrlNumLock()})));
    rt.StatementCheck({});
    // Nothing was stored as a key; the empty output below shows that no break was recorded either.
    EXPECT_FALSE(rt.keyboard().KeyCheck());
  });
  EXPECT_EQ(output_, "");
}

TEST_F(KeyboardHookTest, CtrlPrtScSwitchesTheEchoAndIsAKeyOfCodeZero) {
  Run([&](RunTime& rt) {
    Strike(scan::CtrlPrtSc());
    rt.StatementCheck({});
    EXPECT_TRUE(rt.keyboard_state().printer_echo);
    // The length is given because a plain "\0" literal would convert to an empty string.
    EXPECT_EQ(rt.ReadKey(1, kKeyboard), std::string(1, '\0'));
    Strike(scan::CtrlPrtSc());
    rt.StatementCheck({});
    EXPECT_FALSE(rt.keyboard_state().printer_echo);
  });
}

// The first Ctrl+Break ends the flow and leads to the exit prompt. The scripted one stores no key
// there, so the prompt goes on waiting until A. With output not redirected, the texts are looked
// for on the screen.
TEST_F(KeyboardHookTest, CtrlBreakDuringTheExitPromptIsSwallowed) {
  script_ = {scan::CtrlBreak(), Tap(ScanCode::kA)};
  const int code = Run(
      [&](RunTime& rt) {
        Strike(scan::CtrlBreak());
        rt.StatementCheck({});
      },
      /*output_redirected=*/false);
  EXPECT_EQ(code, 0);
  EXPECT_NE(screen_.find(kBreak), std::string::npos);
  EXPECT_NE(screen_.find("Hit any key to return to system"), std::string::npos);
}

TEST_F(KeyboardHookTest, TerminationEndsEveryWait) {
  const struct {
    const char* name;
    std::function<void(RunTime&)> flow;
  } cases[] = {
      {"page prompt", [](RunTime& rt) { rt.ReadKey(1, kKeyboard); }},
      {"paused",
       [this](RunTime& rt) {
         Strike(scan::CtrlNumLock());
         rt.StatementCheck({});
       }},
      {"exit prompt", [this](RunTime&) { Strike(scan::CtrlBreak()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No keystroke is scripted, so the wait can end only by termination.
    script_ = {Bytes{}};
    bool after = false;
    const int code = Run(
        [&](RunTime& rt) {
          c.flow(rt);
          // The exit prompt row only strikes Ctrl+Break; this check takes it and brings up the
          // prompt. In the other rows the flow itself must not return.
          rt.StatementCheck({});
          after = true;
        },
        /*output_redirected=*/false);
    // The usual exit code for a signal: SIGTERM is 15 on Linux, which gives 143.
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_FALSE(after);
  }
}

}  // namespace
}  // namespace kelto
