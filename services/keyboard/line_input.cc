#include "services/keyboard/line_input.h"

#include <new>
#include <optional>
#include <vector>

#include "services/errors/message_table.h"
#include "services/keyboard/line_editor.h"
#include "services/keyboard/string_conversion.h"
#include "services/run_error.h"
#include "services/services.h"

namespace kelto {
namespace {

// Keys from standard input: one byte a key, with no poll. Every byte counts as already there,
// so typed characters are put into the line in groups.
class RedirectedKeySource final : public EditKeySource {
 public:
  explicit RedirectedKeySource(StandardStreams& streams) : streams_(streams) {}
  bool KeyWaiting() override { return true; }
  std::optional<EditKey> NextKey() override {
    const std::optional<uint8_t> byte = streams_.ReadInputByte();
    if (!byte) return std::nullopt;
    return TranslateCharacter(*byte);
  }

 private:
  StandardStreams& streams_;
};

// Keys from the keyboard, taking the hook's requests while waiting, so that a break ends the
// program at once.
class KeyboardKeySource final : public EditKeySource {
 public:
  explicit KeyboardKeySource(KeyboardServices& keyboard) : keyboard_(keyboard) {}
  // The keyboard read's non-waiting check: a key it does not know is lost, and counts as none.
  bool KeyWaiting() override { return keyboard_.KeyCheck(); }
  std::optional<EditKey> NextKey() override {
    for (;;) {
      const Key key = keyboard_.WaitForKey(/*poll_between=*/true);
      if (const std::optional<EditKey> edit_key = ClassifyKey(key)) return edit_key;
    }
  }

 private:
  KeyboardServices& keyboard_;
};

// Keys typed ahead, all waiting at once, then those of the source behind them.
class TypedAheadKeySource final : public EditKeySource {
 public:
  TypedAheadKeySource(std::string& typed, EditKeySource& then) : typed_(typed), then_(then) {}
  bool KeyWaiting() override { return next_ < typed_.size() || then_.KeyWaiting(); }
  std::optional<EditKey> NextKey() override {
    if (next_ < typed_.size()) {
      const auto code = static_cast<uint8_t>(typed_[next_++]);
      if (next_ == typed_.size()) typed_.clear();  // taken: a later InputLine starts afresh
      return TranslateCharacter(code);
    }
    return then_.NextKey();
  }

 private:
  std::string& typed_;
  size_t next_ = 0;
  EditKeySource& then_;
};

struct Format {
  size_t items;
  uint8_t flags;
  std::span<const uint8_t> types;
};

Format ReadFormat(std::span<const uint8_t> format) {
  if (format.size() < 3) Raise(ErrorNumber::kIllegalFunctionCall);
  const size_t count_plus_one = format[0] | (format[1] << 8);
  if (count_plus_one < 1 || format.size() < 3 + count_plus_one - 1) {
    Raise(ErrorNumber::kIllegalFunctionCall);
  }
  return {count_plus_one - 1, format[2], format.subspan(3, count_plus_one - 1)};
}

}  // namespace

void LineInput::InputLine(const CountedString& prompt, std::span<const uint8_t> format_record,
                          CountedString& target) {
  const Format format = ReadFormat(format_record);
  // One target is passed, so one string item is all a format can ask for here.
  if (format.items != 1 || format.types[0] != input_format::kString) {
    Raise(ErrorNumber::kIllegalFunctionCall);
  }
  RedirectedKeySource redirected(streams_);
  KeyboardKeySource keyboard(keyboard_);
  EditKeySource& source = keyboard_.input_redirected() ? static_cast<EditKeySource&>(redirected)
                                                       : static_cast<EditKeySource&>(keyboard);
  TypedAheadKeySource keys(typed_ahead_, source);
  LineEditor editor(display_, console_, ends_, streams_.OutputIsRedirected(),
                    keyboard_.state().printer_echo);

  std::vector<std::string> items;
  for (;;) {
    display_.ConsoleWrite(prompt);
    if ((format.flags & input_format::kNoQuestionMark) == 0) display_.ConsoleWrite("? ");
    const std::string answer = editor.Edit(keys);
    if ((format.flags & input_format::kNoLineEnd) == 0) display_.LineEnd();

    items.clear();
    bool fits = true;
    std::optional<RunError> conversion_error;
    try {
      size_t position = 0;
      for (size_t i = 0; i < format.items && fits; ++i) {
        ConvertedItem item = ConvertStringItem(answer, position);
        const bool last = i + 1 == format.items;
        fits = item.end == (last ? ItemEnd::kEndOfAnswer : ItemEnd::kComma);
        items.push_back(std::move(item.value));
      }
    } catch (const RunError& error) {
      // Taken here, not by the error trap.
      conversion_error = error;
      fits = false;
    } catch (const std::bad_alloc&) {
      conversion_error = RunError(ErrorNumber::kOutOfStringSpace);
      fits = false;
    }
    if (fits) break;

    display_.LineEnd();
    if (conversion_error) {
      display_.ConsoleWrite(ErrorMessage(conversion_error->id()));
      display_.LineEnd();
    }
    display_.ConsoleWrite("Redo from start");
    display_.LineEnd();
  }
  target = items.front();
  display_.SetCursorVisible(false, display_.state().cursor_shape);
}

}  // namespace kelto
