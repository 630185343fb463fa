// The line editor fed with streams of any keys, typed ahead or one by one, from any place on
// the screen: the answer is never over 255 characters, the cursor never leaves the screen, and
// the edit ends only with an answer, with 62 "Input past end of file" when the keys run out,
// or with the break end of Ctrl+C.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "services/keyboard/line_editor.h"
#include "services/keyboard/test_console.h"
#include "services/run_error.h"

namespace {

using kelto::EditKey;
using kelto::KeyKind;

class FuzzedKeys final : public kelto::EditKeySource {
 public:
  FuzzedKeys(FuzzedDataProvider& input, kelto::DisplayState& screen)
      : input_(input), screen_(screen) {}

  bool KeyWaiting() override { return input_.remaining_bytes() > 2 && input_.ConsumeBool(); }
  std::optional<EditKey> NextKey() override {
    CheckScreen();
    if (input_.remaining_bytes() < 2) return std::nullopt;
    const auto kind = static_cast<KeyKind>(input_.ConsumeIntegralInRange<int>(0, 4));
    const auto code = input_.ConsumeIntegral<uint8_t>();
    // Characters come through the line input's translation, as the keyboard read gives them.
    const EditKey key =
        kind == KeyKind::kCharacter ? kelto::TranslateCharacter(code) : EditKey{kind, code};
    if (key == EditKey{KeyKind::kEditingCode, 0x03}) ctrl_c_given_ = true;
    return key;
  }

  void CheckScreen() const {
    KELTO_FUZZ_CHECK(screen_.cursor_row >= 1 && screen_.cursor_row <= screen_.rows);
    KELTO_FUZZ_CHECK(screen_.cursor_column >= 1 && screen_.cursor_column <= screen_.columns + 1);
  }
  bool ctrl_c_given() const { return ctrl_c_given_; }

 private:
  FuzzedDataProvider& input_;
  kelto::DisplayState& screen_;
  bool ctrl_c_given_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool output_redirected = input.ConsumeBool();
  const bool graphics = input.ConsumeBool();
  const auto row = input.ConsumeIntegralInRange<int16_t>(1, 25);
  const auto column = input.ConsumeIntegralInRange<int16_t>(1, 80);

  kelto::testing::TestConsole console({"", false, output_redirected});
  if (graphics) console.display.SetScreenMode(kelto::Int16(9));
  console.display.LocateCursor(kelto::Int16(row), kelto::Int16(column));
  console.display.ConsoleWrite("Enter File Name: ");

  FuzzedKeys keys(input, console.screen);
  kelto::LineEditor editor(console.display, console.console, console.ends, output_redirected,
                           console.keyboard_state.printer_echo);
  try {
    const std::string answer = editor.Edit(keys);
    KELTO_FUZZ_CHECK(answer.size() <= kelto::LineEditor::kMaxLength);
  } catch (const kelto::RunError& error) {
    KELTO_FUZZ_CHECK(error.id() == 62);
    KELTO_FUZZ_CHECK(input.remaining_bytes() < 2);
  } catch (const kelto::testing::BrokeOff&) {
    KELTO_FUZZ_CHECK(keys.ctrl_c_given());
  }
  keys.CheckScreen();
  return 0;
}
