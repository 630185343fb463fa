/*
 * Runs the line editor against scripted keys and a simulated console, and compares the returned
 * answer, the beeps, the screen rows and the cursor with what is expected. Script pieces are
 * flattened into one key list, which a fake key source hands to the editor key by key, either as
 * slow typing or as keys typed ahead. Table-driven tests build a fresh console for each case; the
 * fixture tests keep one console, so state left by one edit can be seen by the next. Scripts
 * normally finish with Enter, since the editor returns only on that key and otherwise leaves by an
 * exception.
 */
#include "services/keyboard/line_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "services/keyboard/test_console.h"
#include "services/run_error.h"

namespace kelto {
namespace {

using testing::BrokeOff;
using testing::TestConsole;

// Makes an editing key directly, without the translation that script text goes through, so a test
// can send a code whatever a typed byte of that value would become.
constexpr EditKey Editing(uint8_t code) {
  return {KeyKind::kEditingCode, code};
}

// The editor keeps its code constants private to its source file, so the values are repeated here
// and the two lists have to change together.
constexpr EditKey kEnter = Editing(0x0D);
constexpr EditKey kCtrlEnter = Editing(0x0A);
constexpr EditKey kHome = Editing(0x0B);
constexpr EditKey kEnd = Editing(0x0E);
constexpr EditKey kLeft = Editing(0x1D);
constexpr EditKey kRight = Editing(0x1C);
// This code and the next three are not in the editor's edit table, so each one is answered with a
// beep and leaves the line alone.
constexpr EditKey kUp = Editing(0x1E);
constexpr EditKey kDown = Editing(0x1F);
constexpr EditKey kCtrlHome = Editing(0x0C);
constexpr EditKey kCtrlPgDn = Editing(0x1A);
constexpr EditKey kWordLeft = Editing(0x02);
constexpr EditKey kWordRight = Editing(0x06);
constexpr EditKey kEraseToEnd = Editing(0x05);
// Same number as the "\x7f" in a script's text, but of another kind: as an editing code it deletes
// under the cursor, while the typed byte is stored as a character.
constexpr EditKey kDel = Editing(0x7F);
constexpr EditKey kIns = Editing(0x12);
constexpr EditKey kTab = Editing(0x09);
constexpr EditKey kBackspace = Editing(0x08);
constexpr EditKey kCtrlT = Editing(0x14);
constexpr EditKey kCtrlC = Editing(0x03);
// For the kinds of this key and the next the editor looks at the kind alone and beeps, so the code
// 0 plays no part.
constexpr EditKey kPgUp{KeyKind::kOtherKey, 0};
constexpr EditKey kAltA{KeyKind::kAltKey, 0};

constexpr EditKey F(uint8_t number) {
  return {KeyKind::kFunctionKey, number};
}

// A piece of a script: typed text (each byte translated as the line input does), or one key.
struct Part {
  // Needed so that a bare literal can stand in a Keys list: going from a literal to std::string to
  // Part would take two user-defined conversions, and the language applies only one implicitly.
  Part(const char* text) : Part(std::string(text)) {}
  Part(const std::string& text) {
    // The cast keeps codes above 0x7F, such as 0xE9, from turning negative where char is signed.
    for (const char c : text) keys.push_back(TranslateCharacter(static_cast<uint8_t>(c)));
  }
  Part(EditKey key) : keys{key} {}
  std::vector<EditKey> keys;
};

std::vector<EditKey> Keys(std::initializer_list<Part> parts) {
  std::vector<EditKey> keys;
  for (const Part& part : parts) keys.insert(keys.end(), part.keys.begin(), part.keys.end());
  return keys;
}

// Keys typed slowly (none waiting when the editor looks) or all typed ahead.
class ScriptedKeys final : public EditKeySource {
 public:
  // With typed_ahead false the editor never sees a waiting key and puts each character into the
  // line before it asks for the next. With true, characters gather into groups of up to 16 first.
  ScriptedKeys(std::vector<EditKey> keys, bool typed_ahead)
      : keys_(std::move(keys)), typed_ahead_(typed_ahead) {}
  bool KeyWaiting() override { return typed_ahead_ && next_ < keys_.size(); }
  std::optional<EditKey> NextKey() override {
    // Runs while the editor has the cursor switched on, after the previous key has taken full
    // effect when typing is slow. It comes before the end check, so the wait that finds the script
    // used up is reported too.
    if (on_wait) on_wait();
    // An empty result is the end of a redirected input for the editor, so a script without Enter
    // ends in the input-past-end error.
    if (next_ == keys_.size()) return std::nullopt;
    return keys_[next_++];
  }
  std::function<void()> on_wait;  // called each time the editor waits for a key

 private:
  std::vector<EditKey> keys_;
  bool typed_ahead_;
  size_t next_ = 0;
};

class LineEditorTest : public ::testing::Test {
 protected:
  // The prompt as InputLine writes it, then the editor from where it ended.
  void SetUp() override { PromptAt(2); }
  // The prompt is 17 characters long, so the answer begins at column 18; the cursor columns
  // expected below are 18 plus the edit position.
  void PromptAt(int row) {
    console_.display.LocateCursor(Int16(static_cast<int16_t>(row)), Int16(1));
    console_.display.ConsoleWrite("Enter File Name: ");
  }
  std::string Edit(std::vector<EditKey> keys, bool typed_ahead = false) {
    ScriptedKeys source(std::move(keys), typed_ahead);
    // The callback is copied here, so a test has to set on_wait_ before it calls Edit.
    source.on_wait = on_wait_;
    LineEditor editor(console_.display, console_.console, console_.ends,
                      /*output_redirected=*/false, console_.keyboard_state.printer_echo);
    return editor.Edit(source);
  }

  TestConsole console_;
  std::function<void()> on_wait_;
};

// beeps defaults to 0 and is compared in every case, so a case that doesn't mention it also checks
// that the editor stayed silent.
struct EditCase {
  std::string name;
  std::vector<EditKey> keys;
  std::string answer;
  uint32_t beeps = 0;
};

void ExpectAnswers(const std::vector<EditCase>& cases, bool typed_ahead = false) {
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestConsole console;
    console.display.LocateCursor(Int16(2), Int16(1));
    console.display.ConsoleWrite("Enter File Name: ");
    ScriptedKeys source(c.keys, typed_ahead);
    LineEditor editor(console.display, console.console, console.ends, false,
                      console.keyboard_state.printer_echo);
    EXPECT_EQ(editor.Edit(source), c.answer);
    EXPECT_EQ(console.Beeps(), c.beeps);
  }
}

// Typing is slow here, one character per put. A Tab adds 8 - position % 8 blanks: after "ab" that
// is 6, and at position 8 it is a full 8. Overwriting from position 2 of "abc" with "xyz" replaces
// the c and grows the answer by two. Home is among the keys that switch insert mode off and Del is
// not, which the two insert cases tell apart. The seven beeps of the last case are one for each
// key between "a" and "b".
TEST(LineEditor, EditingKeys) {
  ExpectAnswers({
      {"typed and accepted", Keys({"data.bin", kEnter}), "data.bin"},
      {"backspace at the start deletes under the cursor", Keys({"abc", kHome, kBackspace, kEnter}),
       "bc"},
      {"backspace deletes left of the cursor", Keys({"abc", kLeft, kBackspace, kEnter}), "ac"},
      {"backspace in an empty answer", Keys({kBackspace, kEnter}), ""},
      {"esc then enter", Keys({"abc\x1b", kEnter}), ""},
      {"ctrl+u erases like esc", Keys({"abc\x15", kEnter}), ""},
      {"home then del", Keys({"abcdef", kHome, kDel, kEnter}), "bcdef"},
      {"del at the end does nothing", Keys({"abcdef", kEnd, kDel, kEnter}), "abcdef"},
      {"ctrl+e erases to the end", Keys({"abcdef", kLeft, kLeft, kLeft, kEraseToEnd, kEnter}),
       "abc"},
      {"ctrl+e at home erases all", Keys({"abcdef", kHome, kEraseToEnd, kEnter}), ""},
      {"end after home", Keys({"abc", kHome, kEnd, "d", kEnter}), "abcd"},
      {"left at the start does nothing", Keys({"ab", kHome, kLeft, "x", kEnter}), "xb"},
      {"overwrite replaces", Keys({"abef", kLeft, kLeft, "cd", kEnter}), "abcd"},
      {"overwrite grows past the end", Keys({"abc", kLeft, "xyz", kEnter}), "abxyz"},
      {"insert moves the rest", Keys({"abef", kLeft, kLeft, kIns, "cd", kEnter}), "abcdef"},
      {"ins twice is overwrite", Keys({"abc", kHome, kIns, kIns, "x", kEnter}), "xbc"},
      {"home switches insert off", Keys({"ab", kIns, kHome, "x", kEnter}), "xb"},
      {"del keeps insert on", Keys({"abc", kHome, kIns, kDel, "x", kEnter}), "xbc"},
      {"right moves over the answer", Keys({"ab", kHome, kRight, "X", kEnter}), "aX"},
      {"right at the end adds a blank", Keys({"ab", kRight, kRight, "c", kEnter}), "ab  c"},
      {"tab to the next multiple of 8", Keys({"ab", kTab, "c", kEnter}), "ab      c"},
      {"tab at a multiple of 8", Keys({"abcdefgh", kTab, "x", kEnter}), "abcdefgh        x"},
      {"tab overwrites", Keys({"abcdefghij", kHome, kTab, kEnter}), "        ij"},
      {"tab inserts", Keys({"abc", kHome, kIns, kTab, kEnter}), "        abc"},
      {"ctrl+a stays text", Keys({"\x01", kEnter}), "\x01"},
      {"control codes that stay text", Keys({"\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", kEnter}),
       "\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"},
      {"ctrl+backspace is text", Keys({"a\x7f", kEnter}), "a\x7f"},
      {"ctrl+b is word left", Keys({"ab cd\x02", "X", kEnter}), "ab Xd"},
      {"ctrl+enter does nothing", Keys({"a", kCtrlEnter, "b", kEnter}), "ab"},
      {"f1 to f12 do nothing",
       Keys({"a", F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), F(11), F(12), "b",
             kEnter}),
       "ab"},
      {"refused keys beep",
       Keys({"a", kPgUp, kUp, kDown, kCtrlHome, kCtrlPgDn, kAltA, "\x07", "b", kEnter}), "ab", 7},
  });
}

// The bar is inserted to mark where the cursor stopped. kIns has to follow the moves, because a
// word move switches insert mode off. In "abc, def.ghi", going left from 12 stops at 9, then
// passes the full stop and stops at 5. The literal with \xe9 is split in two because b is a hex
// digit and would be read as part of the escape.
TEST(LineEditor, WordLeftAndRightStopAtWordStarts) {
  const std::string text = "abc, def.ghi";
  ExpectAnswers({
      {"left once", Keys({text, kWordLeft, kIns, "|", kEnter}), "abc, def.|ghi"},
      {"left twice", Keys({text, kWordLeft, kWordLeft, kIns, "|", kEnter}), "abc, |def.ghi"},
      {"left to the start",
       Keys({text, kWordLeft, kWordLeft, kWordLeft, kWordLeft, kIns, "|", kEnter}),
       "|abc, def.ghi"},
      {"left from inside a word", Keys({text, kLeft, kWordLeft, kIns, "|", kEnter}),
       "abc, def.|ghi"},
      {"right once", Keys({text, kHome, kWordRight, kIns, "|", kEnter}), "abc, |def.ghi"},
      {"right twice", Keys({text, kHome, kWordRight, kWordRight, kIns, "|", kEnter}),
       "abc, def.|ghi"},
      {"right to the end",
       Keys({text, kHome, kWordRight, kWordRight, kWordRight, kIns, "|", kEnter}), "abc, def.ghi|"},
      {"right from separators", Keys({"  ab", kHome, kWordRight, kIns, "|", kEnter}), "  |ab"},
      {"left over trailing separators", Keys({"ab--", kWordLeft, kIns, "|", kEnter}), "|ab--"},
      {"digits are word characters", Keys({"x9_7y", kWordLeft, kIns, "|", kEnter}), "x9_|7y"},
      {"high codes separate",
       Keys({"a\xe9"
             "b",
             kWordLeft, kIns, "|", kEnter}),
       "a\xe9|b"},
  });
}

// Only growth is refused: overwriting at the start of a full answer adds nothing and passes, while
// inserting there would make 256. A Tab or Right bypasses the typed group and is taken whole or
// not at all, with one beep however many blanks it needed.
TEST(LineEditor, AnswerNeverPassesTheLimit) {
  const std::string full(255, 'x');
  const std::string almost(254, 'x');
  ExpectAnswers({
      {"one more character", Keys({full, "y", kEnter}), full, 1},
      {"tab at the end", Keys({full, kTab, kEnter}), full, 1},
      {"right at the end", Keys({full, kRight, kEnter}), full, 1},
      {"overwrite inside still works", Keys({full, kHome, "y", kEnter}), "y" + full.substr(1), 0},
      {"insert anywhere", Keys({full, kHome, kIns, "y", kEnter}), full, 1},
      {"insert tab anywhere", Keys({full, kHome, kIns, kTab, kEnter}), full, 1},
      {"right fills the last place", Keys({almost, kRight, kEnter}), almost + " ", 0},
      // From 254, a Tab needs two blanks: the whole Tab is refused.
      {"tab that would pass", Keys({almost, kTab, kEnter}), almost, 1},
  });
}

// In the inserted case eight characters meet an answer of 250, so five go in, the other three are
// dropped, and the group beeps once.
TEST(LineEditor, TypedAheadCharactersFillTheAnswerUpToItsLimit) {
  // 240 typed ahead go in as fifteen groups of 16; of the next group of 16 the answer has room
  // for fifteen, and the rest beeps once, as does the group after it: the same answer as typed
  // slowly, whatever the speed (a paste).
  ExpectAnswers({{"typed ahead", Keys({std::string(240, 'x'), std::string(20, 'y'), kEnter}),
                  std::string(240, 'x') + std::string(15, 'y'), 2}},
                /*typed_ahead=*/true);
  // Inserted too.
  ExpectAnswers(
      {{"inserted ahead", Keys({std::string(250, 'x'), kHome, kIns, std::string(8, 'y'), kEnter}),
        std::string(5, 'y') + std::string(250, 'x'), 1}},
      /*typed_ahead=*/true);
  // Typed slowly, each key is put on its own: fifteen fit, five beep.
  ExpectAnswers({{"typed slowly", Keys({std::string(240, 'x'), std::string(20, 'y'), kEnter}),
                  std::string(240, 'x') + std::string(15, 'y'), 5}});
}

TEST_F(LineEditorTest, EchoFollowsThePromptAndEnterLeavesTheCursor) {
  EXPECT_EQ(Edit(Keys({"data.bxn", kLeft, kLeft, kDel, kIns, "i", kEnter})), "data.bin");
  EXPECT_EQ(console_.Shown(2), "Enter File Name: data.bin");
  // After the two Lefts the cursor is on the x at position 6; the inserted i moves it to 7, hence
  // column 25. Enter puts the cursor back there instead of moving it past the answer.
  EXPECT_EQ(console_.Cursor(), std::make_pair(2, 25));
  EXPECT_FALSE(console_.screen.cursor_visible);
}

TEST_F(LineEditorTest, ControlCodesShowAsTheirSymbols) {
  EXPECT_EQ(Edit(Keys({"a\x01\x13", "\xfe", kEnter})), "a\x01\x13\xfe");
  // Each code takes a single cell, so the four characters fill columns 18 to 21.
  EXPECT_EQ(console_.Row(2, 18, 21), "a\x01\x13\xfe");
}

// A shorter answer has to be followed by blanks over its old tail: after Home and Del, "bcdef" is
// written and then one blank where the f stood. Checking the answer alone would not notice a
// letter left on the screen.
TEST_F(LineEditorTest, ErasedPlacesAreBlanked) {
  struct Case {
    std::vector<EditKey> keys;
    std::string row;
  };
  const std::vector<Case> cases = {
      {Keys({"abcdef", kHome, kDel, kEnter}), "Enter File Name: bcdef"},
      {Keys({"abcdef", kLeft, kLeft, kEraseToEnd, kEnter}), "Enter File Name: abcd"},
      {Keys({"abcdef\x1b", kEnter}), "Enter File Name:"},
      {Keys({"abcdef", kHome, kBackspace, kBackspace, kEnter}), "Enter File Name: cdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TestConsole console;
    console.display.LocateCursor(Int16(2), Int16(1));
    console.display.ConsoleWrite("Enter File Name: ");
    ScriptedKeys source(c.keys, false);
    LineEditor editor(console.display, console.console, console.ends, false,
                      console.keyboard_state.printer_echo);
    editor.Edit(source);
    EXPECT_EQ(console.Shown(2), c.row);
  }
}

TEST_F(LineEditorTest, CursorShapeWhileWaitingFollowsInsertMode) {
  std::vector<CursorShape> shapes;
  on_wait_ = [this, &shapes] {
    EXPECT_TRUE(console_.screen.cursor_visible);
    shapes.push_back(console_.screen.cursor_shape);
  };
  Edit(Keys({"a", kIns, "b", kHome, kEnter}));
  const CursorShape line{7, 7};
  const CursorShape half{4, 7};
  // Five keys make five waits, each showing the mode left by the key before it: the second is
  // still a line because Ins has not been read yet, and the last is a line again because Home
  // ended insert mode.
  EXPECT_EQ(shapes, (std::vector<CursorShape>{line, line, half, half, line}));
  EXPECT_FALSE(console_.screen.cursor_visible);
}

// 63 characters fill row 2 from column 18 to 80; the answer runs on onto row 3.
TEST_F(LineEditorTest, CursorCrossesTheRowBreak) {
  std::vector<std::pair<int, int>> cursors;
  on_wait_ = [this, &cursors] { cursors.push_back(console_.Cursor()); };
  const std::string first_row(63, 'a');
  // Position 63 is the 64th character: 17 columns of prompt plus 63 make 80, which is column 1 of
  // row 3, while position 62 is still column 80 of row 2.
  Edit(Keys({first_row, "bc", kLeft, kLeft, kLeft, kRight, kHome, kEnd, kEnter}));
  // The waits after the typed text, then after each key.
  const std::vector<std::pair<int, int>> expected = {
      {3, 3},   // after "bc"
      {3, 2},   // left
      {3, 1},   // left: onto the first character of row 3
      {2, 80},  // left: back to the last column of row 2
      {3, 1},   // right: shown at column 1 of the next row
      {2, 18},  // home
      {3, 3},   // end
  };
  // Stops the test if there were too few waits, since the subtraction below would otherwise step
  // before the start of the vector. Only the last seven are compared; the earlier ones belong to
  // the typed text.
  ASSERT_GE(cursors.size(), expected.size());
  EXPECT_EQ(std::vector(cursors.end() - static_cast<long>(expected.size()), cursors.end()),
            expected);
  EXPECT_EQ(console_.Row(2, 18, 80), first_row);
  EXPECT_EQ(console_.Shown(3), "bc");
}

// The cursor is not left in the wrap column 81: the editor writes a blank onto the next row and
// steps back onto it, and Enter keeps that place.
TEST_F(LineEditorTest, AnswerEndingAtTheLastColumnShowsTheCursorOnTheNextRow) {
  Edit(Keys({std::string(63, 'a'), kEnter}));
  EXPECT_EQ(console_.Cursor(), std::make_pair(3, 1));
  EXPECT_EQ(console_.Shown(3), "");
}

// Enter writes the answer again from position 1, across both rows, so the cursor ends at column 19
// of row 2 only because it is put back afterwards.
TEST_F(LineEditorTest, EnterOnTheFirstRowOfAWrappedAnswer) {
  Edit(Keys({std::string(70, 'a'), kHome, kRight, kEnter}));
  EXPECT_EQ(console_.Cursor(), std::make_pair(2, 19));
  EXPECT_EQ(console_.Shown(3), "aaaaaaa");
}

// The editor has to lower its remembered start row from 24 to 23 when the window scrolls;
// otherwise Home would put the Z on the wrong row. The Y then goes in at position 70, column 8 of
// row 24, and leaves the cursor at column 9.
TEST_F(LineEditorTest, AnswerFollowsTheTextWindowScroll) {
  PromptAt(24);
  Edit(Keys({std::string(70, 'a'), kHome, "Z", kEnd, "Y", kEnter}));
  // Row 24 scrolled up once when the answer ran on; the prompt is on row 23 now.
  EXPECT_EQ(console_.Shown(23), "Enter File Name: Z" + std::string(62, 'a'));
  EXPECT_EQ(console_.Shown(24), "aaaaaaaY");
  EXPECT_EQ(console_.Shown(25), "");
  EXPECT_EQ(console_.Cursor(), std::make_pair(24, 9));
}

TEST_F(LineEditorTest, DeferredWrapOfThePromptStartsTheAnswerOnTheNextRow) {
  console_.display.LocateCursor(Int16(5), Int16(1));
  console_.display.ConsoleWrite(std::string(80, 'p'));
  // Makes sure that the prompt really left the cursor in the wrap column, the state in which the
  // editor ends the line before it notes where the answer starts.
  ASSERT_EQ(console_.Cursor(), std::make_pair(5, 81));
  Edit(Keys({"ab", kLeft, kLeft, "X", kEnter}));
  EXPECT_EQ(console_.Shown(5), std::string(80, 'p'));
  EXPECT_EQ(console_.Shown(6), "Xb");
}

TEST_F(LineEditorTest, CtrlTSwitchesTheFunctionKeyLine) {
  // Ten numbers, each padded to 8 columns, fill the 80 columns of the row.
  const std::string key_line =
      "1       2       3       4       5       6       7       8       9       10      ";
  Edit(Keys({"ab", kCtrlT, kEnter}));
  EXPECT_EQ(console_.Row(25), key_line);
  EXPECT_TRUE(console_.screen.function_key_line);
  EXPECT_EQ(console_.Cursor(), std::make_pair(2, 20));
  // The flag outlives the input; the next Ctrl+T blanks the row again.
  PromptAt(3);
  // A new editor is built for this call, so the switch can only be remembered in the console's
  // display state.
  Edit(Keys({kCtrlT, kEnter}));
  EXPECT_EQ(console_.Row(25), std::string(80, ' '));
  EXPECT_FALSE(console_.screen.function_key_line);
  EXPECT_EQ(console_.Beeps(), 0u);
}

TEST_F(LineEditorTest, CtrlCMovesToTheEndAndBreaks) {
  // The "d" and Enter are never read. The cursor goes to the end of the answer, column 21, before
  // the break leaves the editor, although Home had put it at 18.
  EXPECT_THROW(Edit(Keys({"abc", kHome, kCtrlC, "d", kEnter})), BrokeOff);
  EXPECT_EQ(console_.Cursor(), std::make_pair(2, 21));
}

TEST_F(LineEditorTest, EndOfInputMovesToTheEndOfTheAnswer) {
  try {
    // There is no Enter, so the script runs out with the cursor on the b; the editor moves it past
    // the c before raising the error.
    Edit(Keys({"abc", kLeft, kLeft}));
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error, RunError(ErrorNumber::kInputPastEndOfFile));
  }
  EXPECT_EQ(console_.Cursor(), std::make_pair(2, 21));
}

}  // namespace
}  // namespace kelto
