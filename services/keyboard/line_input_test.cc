// InputLine over the real display and keyboard: the answer from redirected standard input or
// from the key buffer, its conversion, "Redo from start" and where the output goes.
#include "services/keyboard/line_input.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "services/keyboard/test_console.h"
#include "services/run_error.h"

namespace kelto {
namespace {

using testing::BrokeOff;
using testing::StreamSetup;
using testing::TestConsole;

constexpr std::array<uint8_t, 4> kViewerFormat = {0x02, 0x00, 0x01, 0x03};
constexpr char kPrompt[] = "Enter File Name: ";

class LineInputTest : public ::testing::Test {
 protected:
  void Start(const StreamSetup& setup) {
    line_input_.reset();
    console_ = std::make_unique<TestConsole>(setup);
  }
  void StartRedirected(const std::string& input, bool output_redirected = false) {
    Start({input, /*input_redirected=*/true, output_redirected});
  }
  void InputLine(std::span<const uint8_t> format = kViewerFormat) {
    line_input().InputLine(kPrompt, format, target_);
  }
  LineInput& line_input() {
    if (!line_input_) {
      line_input_ =
          std::make_unique<LineInput>(console_->display, console_->keyboard, console_->console,
                                      console_->streams, console_->ends);
    }
    return *line_input_;
  }
  RunError InputLineFails() {
    try {
      InputLine();
    } catch (const RunError& error) {
      return error;
    }
    ADD_FAILURE() << "no error";
    return RunError(0);
  }

  std::unique_ptr<TestConsole> console_;
  std::unique_ptr<LineInput> line_input_;
  std::string target_ = "old";
};

TEST_F(LineInputTest, AnswersAreConverted) {
  struct Case {
    std::string input;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"data.bin\r", "data.bin"},
      {"  data.bin  \r", "data.bin"},
      {"\"  data.bin  \"\r", "  data.bin  "},
      {"\"a,b\"\r", "a,b"},
      {"\"open  \r", "open  "},
      {"\"a\"   \r", "a"},
      {"\r", ""},
      {"   \r", ""},
      {"ab\x1c\r", "ab"},  // Ctrl+\ is Right: the blank it adds is trimmed again
      {"Mixed Case\r", "Mixed Case"},
      {"a\x01"
       "b\r",
       "a\x01"
       "b"},
      {std::string("a\0b\r", 4),
       "a\xfe"
       "b"},                 // code 0 only comes from redirected input
      {"\nname\r", "name"},  // a line feed is Ctrl+Enter, which does nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    StartRedirected(c.input);
    target_ = "old";
    InputLine();
    EXPECT_EQ(target_, c.stored);
    EXPECT_EQ(console_->Cursor(), std::make_pair(3, 1));
    EXPECT_EQ(console_->Shown(4), "");  // no "Redo from start"
    EXPECT_FALSE(console_->screen.cursor_visible);
  }
}

TEST_F(LineInputTest, AnswersThatDoNotFitAreAskedForAgain) {
  for (const std::string rejected : {"a,b", "\"a\"b", "x,", "\"a\" \"b\""}) {
    SCOPED_TRACE(rejected);
    StartRedirected(rejected + "\rgood\r");
    InputLine();
    EXPECT_EQ(target_, "good");
    EXPECT_EQ(console_->Shown(2), kPrompt + rejected);
    EXPECT_EQ(console_->Shown(3), "");
    EXPECT_EQ(console_->Shown(4), "Redo from start");
    EXPECT_EQ(console_->Shown(5), "Enter File Name: good");
    EXPECT_EQ(console_->Cursor(), std::make_pair(6, 1));
  }
}

TEST_F(LineInputTest, PromptIsRepeatedAsOftenAsNeeded) {
  StartRedirected("a,b\rc,d\re\r");
  InputLine();
  EXPECT_EQ(target_, "e");
  EXPECT_EQ(console_->Shown(5), "Enter File Name: c,d");
  EXPECT_EQ(console_->Shown(7), "Redo from start");
  EXPECT_EQ(console_->Shown(8), "Enter File Name: e");
}

TEST_F(LineInputTest, TargetKeepsItsValueUntilAnAnswerIsAccepted) {
  StartRedirected("a,b\rnew");
  EXPECT_EQ(InputLineFails(), RunError(ErrorNumber::kInputPastEndOfFile));
  EXPECT_EQ(target_, "old");
  EXPECT_EQ(console_->Shown(4), "Redo from start");
}

TEST_F(LineInputTest, EndOfInputMovesTheCursorToTheEndOfTheAnswer) {
  // Ctrl+] is Left: it puts "abc" into the line and moves back over it.
  StartRedirected("abc\x1d\x1d");
  EXPECT_EQ(InputLineFails(), RunError(ErrorNumber::kInputPastEndOfFile));
  EXPECT_EQ(console_->Cursor(), std::make_pair(2, 21));
  EXPECT_EQ(target_, "old");
}

TEST_F(LineInputTest, EnterOnTheFirstRowOfAWrappedAnswerEndsTheLineThere) {
  // 70 characters from column 18: 63 on row 2, 7 on row 3. Ctrl+K is Home, Ctrl+] Left.
  StartRedirected("a,b" + std::string(67, 'x') + "\x0b\r" + "ok\r");
  InputLine();
  EXPECT_EQ(target_, "ok");
  // The line end went from row 2 to row 3, so the empty row is the answer's second row,
  // "Redo from start" is written over row 4, and the prompt follows.
  EXPECT_EQ(console_->Shown(3), "xxxxxxx");
  EXPECT_EQ(console_->Shown(4), "Redo from start");
  EXPECT_EQ(console_->Shown(5), "Enter File Name: ok");
}

TEST_F(LineInputTest, RedirectedOutputGetsThePromptAndTheWholeAnswer) {
  struct Case {
    std::string input;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"data.bin\r", "Enter File Name: data.bin\r\n"},
      // Enter with the cursor inside the answer still writes all of it.
      {"abc\x1d\x1d\r", "Enter File Name: abc\r\n"},
      {"a,b\rgood\r", "Enter File Name: a,b\r\n\r\nRedo from start\r\nEnter File Name: good\r\n"},
      // The beep is DOS's direct console output, which goes to standard output too.
      {"a\x07"
       "b\r",
       "Enter File Name: \aab\r\n"},
      {"\x14x\r", "Enter File Name: x\r\n"},  // Ctrl+T: the key line is on the screen only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    StartRedirected(c.input, /*output_redirected=*/true);
    InputLine();
    EXPECT_EQ(console_->Output(), c.output);
    // The echo went to the screen only, at the screen's cursor.
    EXPECT_EQ(console_->Shown(1).find("Enter"), std::string::npos);
  }
}

TEST_F(LineInputTest, FormatFlags) {
  struct Case {
    std::array<uint8_t, 4> format;
    std::string row;
    std::pair<int, int> cursor;
  };
  const std::vector<Case> cases = {
      {{0x02, 0x00, 0x01, 0x03}, "Enter File Name: ab", {3, 1}},
      {{0x02, 0x00, 0x00, 0x03}, "Enter File Name: ? ab", {3, 1}},
      {{0x02, 0x00, 0x03, 0x03}, "Enter File Name: ab", {2, 20}},  // no line end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    StartRedirected("ab\r");
    InputLine(c.format);
    EXPECT_EQ(target_, "ab");
    EXPECT_EQ(console_->Shown(2), c.row);
    EXPECT_EQ(console_->Cursor(), c.cursor);
  }
}

TEST_F(LineInputTest, KeysFromTheKeyboard) {
  Start({});
  KeyBuffer& buffer = console_->keyboard_state.buffer;
  for (const char c : std::string("ab")) buffer.Push({static_cast<uint8_t>(c), 0x1E});
  buffer.Push({0x0D, 0x1C});  // Enter
  InputLine();
  EXPECT_EQ(target_, "ab");
  EXPECT_EQ(console_->Shown(2), "Enter File Name: ab");
}

TEST_F(LineInputTest, KeysTypedAheadComeFirstAndOnce) {
  for (const bool redirected : {false, true}) {
    SCOPED_TRACE(redirected);
    Start({"next\r", redirected, false});
    KeyBuffer& buffer = console_->keyboard_state.buffer;
    for (const char c : std::string("next")) buffer.Push({static_cast<uint8_t>(c), 0x1E});
    buffer.Push({0x0D, 0x1C});
    line_input().TypeAhead("SUBDIR~1\\SOMELO~1.BIN\r");
    InputLine();
    EXPECT_EQ(target_, "SUBDIR~1\\SOMELO~1.BIN");
    EXPECT_EQ(console_->Shown(2), "Enter File Name: SUBDIR~1\\SOMELO~1.BIN");
    EXPECT_FALSE(buffer.Empty());  // the keys are still there for what follows
    // Typed ahead once: the next answer comes from the keys.
    InputLine();
    EXPECT_EQ(target_, "next");
  }
}

TEST_F(LineInputTest, BreakWhileWaitingEndsAtOnce) {
  Start({});
  console_->keyboard_state.buffer.Push({'a', 0x1E});
  console_->keyboard_state.break_request = 1;
  console_->keyboard_state.pending = 1;
  EXPECT_THROW(InputLine(), BrokeOff);
  EXPECT_EQ(target_, "old");
  EXPECT_EQ(console_->Shown(2), "Enter File Name: a");
}

TEST_F(LineInputTest, CtrlCFromTheKeyboardBreaksAfterMovingToTheEnd) {
  Start({});
  KeyBuffer& buffer = console_->keyboard_state.buffer;
  buffer.Push({'a', 0x1E});
  buffer.Push({'b', 0x30});
  buffer.Push({0x0B, 0x25});  // Ctrl+K: Home
  buffer.Push({0x03, 0x2E});  // Ctrl+C
  EXPECT_THROW(InputLine(), BrokeOff);
  EXPECT_EQ(console_->Cursor(), std::make_pair(2, 20));
  EXPECT_EQ(target_, "old");
}

}  // namespace
}  // namespace kelto
