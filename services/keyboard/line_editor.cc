#include "services/keyboard/line_editor.h"

#include <algorithm>

#include "services/run_error.h"

namespace kelto {
namespace {

// clang-format off
// Editing codes the editor acts on.
constexpr uint8_t kWordLeft       = 0x02;
constexpr uint8_t kBreak          = 0x03;
constexpr uint8_t kEraseToEnd     = 0x05;
constexpr uint8_t kWordRight      = 0x06;
constexpr uint8_t kBackspace      = 0x08;
constexpr uint8_t kTab            = 0x09;
constexpr uint8_t kNothing        = 0x0A;
constexpr uint8_t kHome           = 0x0B;
constexpr uint8_t kEnter          = 0x0D;
constexpr uint8_t kEnd            = 0x0E;
constexpr uint8_t kInsert         = 0x12;
constexpr uint8_t kFunctionKeys   = 0x14;
constexpr uint8_t kEraseLine      = 0x15;
constexpr uint8_t kRight          = 0x1C;
constexpr uint8_t kLeft           = 0x1D;
constexpr uint8_t kDelete         = 0x7F;

// The edit table in its search order; the first eleven switch insert mode off before acting.
constexpr uint8_t kEditKeyTable[] = {
    kWordLeft, kBreak, kEraseToEnd, kWordRight, kNothing, kHome, kEnter, kEnd, kEraseLine,
    kRight, kLeft,
    kBackspace, kTab, kInsert, kFunctionKeys, kDelete};
constexpr size_t kInsertOffEntries = 11;

constexpr CursorShape kOverwriteCursor{7, 7};  // a line at the bottom of the cell
constexpr CursorShape kInsertCursor{4, 7};     // the lower half of the cell
// clang-format on

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string LineEditor::Edit(EditKeySource& keys) {
  line_.clear();
  position_ = 0;
  insert_mode_ = false;
  typed_group_.clear();
  DisplayState& screen = display_.state();
  if (screen.cursor_column == screen.columns + 1) display_.LineEnd(OutputRoute::kScreen);
  start_row_ = screen.cursor_row;
  start_column_ = screen.cursor_column;
  scrolls_seen_ = display_.scroll_count();

  for (;;) {
    if (!keys.KeyWaiting()) PutTypedGroup();
    ShowCursor();
    const std::optional<EditKey> key = keys.NextKey();
    display_.SetCursorVisible(false, screen.cursor_shape);
    if (!key) {
      // Characters still in the typed group never reached the answer.
      MoveTo(line_.size());
      Raise(ErrorNumber::kInputPastEndOfFile);
    }
    switch (key->kind) {
      case KeyKind::kCharacter:
        if (typed_group_.size() == kGroupSize) PutTypedGroup();
        typed_group_.push_back(static_cast<char>(key->code));
        break;
      case KeyKind::kFunctionKey:
        PutTypedGroup();  // the function-key texts are empty: nothing else happens
        break;
      case KeyKind::kAltKey:
      case KeyKind::kOtherKey:
        PutTypedGroup();
        console_.Beep();
        break;
      case KeyKind::kEditingCode:
        PutTypedGroup();
        if (key->code == kEnter) {
          insert_mode_ = false;
          Accept();
          return line_;
        }
        HandleEditingCode(key->code);
        break;
    }
  }
}

void LineEditor::ShowCursor() {
  display_.SetCursorVisible(true, insert_mode_ ? kInsertCursor : kOverwriteCursor);
}

void LineEditor::PutTypedGroup() {
  if (typed_group_.empty()) return;
  std::string group = std::move(typed_group_);
  typed_group_.clear();
  // The characters that the answer still has room for go in, as they would have one at a
  // time: what the answer holds does not depend on how fast the keys came (a paste). The rest
  // is refused with one beep.
  const size_t room = Room(group.size());
  if (room < group.size()) {
    if (room > 0) PutIntoLine(group.substr(0, room));
    console_.Beep();
    return;
  }
  PutIntoLine(group);
}

size_t LineEditor::Room(size_t wanted) const {
  const size_t length = line_.size();
  for (size_t n = wanted; n > 0; --n) {
    const size_t grows = insert_mode_ ? n : (position_ + n > length ? position_ + n - length : 0);
    if (length + grows <= kMaxLength) return n;
  }
  return 0;
}

void LineEditor::PutIntoLine(const std::string& characters) {
  const size_t n = characters.size();
  const size_t old_length = line_.size();
  if (insert_mode_) {
    if (old_length + n > kMaxLength) {
      console_.Beep();  // refused whole
      return;
    }
    line_.insert(position_, characters);
  } else {
    const size_t past_end = position_ + n > old_length ? position_ + n - old_length : 0;
    if (past_end > 0 && old_length + past_end > kMaxLength) {
      console_.Beep();
      return;
    }
    line_.resize(old_length + past_end);
    line_.replace(position_, n, characters);
  }
  const size_t first_changed = position_;
  position_ += n;
  Refresh(first_changed, old_length);
}

void LineEditor::HandleEditingCode(uint8_t code) {
  const auto* entry = std::find(std::begin(kEditKeyTable), std::end(kEditKeyTable), code);
  if (entry == std::end(kEditKeyTable)) {
    console_.Beep();
    return;
  }
  if (static_cast<size_t>(entry - std::begin(kEditKeyTable)) < kInsertOffEntries) {
    insert_mode_ = false;
  }
  switch (code) {
    case kWordLeft:
      WordLeft();
      break;
    case kBreak:
      MoveTo(line_.size());
      ends_.BreakEnd();
      break;
    case kEraseToEnd:
      EraseToEnd();
      break;
    case kWordRight:
      WordRight();
      break;
    case kNothing:
      break;
    case kHome:
      MoveTo(0);
      break;
    case kEnd:
      MoveTo(line_.size());
      break;
    case kEraseLine:
      EraseAll();
      break;
    case kRight:
      if (position_ < line_.size()) {
        MoveTo(position_ + 1);
      } else {
        PutIntoLine(" ");
      }
      break;
    case kLeft:
      if (position_ > 0) MoveTo(position_ - 1);
      break;
    case kBackspace:
      if (position_ > 0) {
        --position_;
        DeleteAt(position_);
      } else if (!line_.empty()) {
        DeleteAt(0);
      }
      break;
    case kTab:
      PutIntoLine(std::string(8 - position_ % 8, ' '));
      break;
    case kInsert:
      insert_mode_ = !insert_mode_;
      break;
    case kFunctionKeys:
      ToggleFunctionKeyLine();
      break;
    case kDelete:
      if (position_ < line_.size()) DeleteAt(position_);
      break;
  }
}

void LineEditor::Accept() {
  DisplayState& screen = display_.state();
  const uint8_t row = screen.cursor_row;
  const uint8_t column = screen.cursor_column;
  // While a line is edited its echo is on the screen only; written again from its start, the
  // whole answer reaches the redirected output or the printer too.
  const bool elsewhere_too = output_redirected_ || printer_echo_;
  WriteFrom(elsewhere_too ? 0 : position_, OutputRoute::kRouted);
  screen.cursor_row = row;
  screen.cursor_column = column;
}

void LineEditor::MoveTo(size_t position) {
  position_ = position;
  ShowCursorAt(position_);
}

void LineEditor::WordLeft() {
  size_t p = position_;
  while (p > 0 && !IsWordCharacter(line_[p - 1])) --p;
  while (p > 0 && IsWordCharacter(line_[p - 1])) --p;
  MoveTo(p);
}

void LineEditor::WordRight() {
  size_t p = position_;
  while (p < line_.size() && IsWordCharacter(line_[p])) ++p;
  while (p < line_.size() && !IsWordCharacter(line_[p])) ++p;
  MoveTo(p);
}

void LineEditor::DeleteAt(size_t position) {
  const size_t old_length = line_.size();
  line_.erase(position, 1);
  Refresh(position, old_length);
}

void LineEditor::EraseToEnd() {
  const size_t old_length = line_.size();
  line_.resize(position_);
  Refresh(position_, old_length);
}

void LineEditor::EraseAll() {
  const size_t old_length = line_.size();
  line_.clear();
  position_ = 0;
  Refresh(0, old_length);
}

void LineEditor::ToggleFunctionKeyLine() {
  DisplayState& screen = display_.state();
  screen.function_key_line = !screen.function_key_line;
  display_.ShowFunctionKeyLine();
}

void LineEditor::Refresh(size_t first_changed, size_t old_length) {
  WriteFrom(first_changed);
  if (line_.size() < old_length) {
    display_.ConsoleWrite(std::string(old_length - line_.size(), ' '), OutputRoute::kScreen);
    FollowScrolls();
  }
  ShowCursorAt(position_);
}

LineEditor::ScreenPosition LineEditor::PositionOf(size_t index) const {
  const int columns = display_.state().columns;
  const int offset = (start_column_ - 1) + static_cast<int>(index);
  return {start_row_ + offset / columns, offset % columns + 1};
}

// Writing starts in the deferred-wrap column of the row above when the position begins a row,
// so that the console's own wrap (and scroll) brings the text onto that row.
void LineEditor::WriteFrom(size_t position, OutputRoute route) {
  DisplayState& screen = display_.state();
  const ScreenPosition at = PositionOf(position);
  if (position > 0 && at.column == 1) {
    screen.cursor_row = static_cast<uint8_t>(std::max(1, at.row - 1));
    screen.cursor_column = static_cast<uint8_t>(screen.columns + 1);
  } else {
    screen.cursor_row = static_cast<uint8_t>(std::max(1, at.row));
    screen.cursor_column = static_cast<uint8_t>(at.column);
  }
  display_.ConsoleWrite(std::string_view(line_).substr(position), route);
  FollowScrolls();
}

// A position just after the last column of a row shows at column 1 of the next row: the
// character there (or a blank at the end of the answer) is written again and the cursor steps
// back onto it.
void LineEditor::ShowCursorAt(size_t position) {
  DisplayState& screen = display_.state();
  const ScreenPosition at = PositionOf(position);
  if (position > 0 && at.column == 1) {
    screen.cursor_row = static_cast<uint8_t>(std::max(1, at.row - 1));
    screen.cursor_column = static_cast<uint8_t>(screen.columns + 1);
    const char shown = position < line_.size() ? line_[position] : ' ';
    display_.ConsoleWrite(std::string_view(&shown, 1), OutputRoute::kScreen);
    FollowScrolls();
    --screen.cursor_column;
    return;
  }
  screen.cursor_row = static_cast<uint8_t>(std::max(1, at.row));
  screen.cursor_column = static_cast<uint8_t>(at.column);
}

void LineEditor::FollowScrolls() {
  const uint32_t now = display_.scroll_count();
  start_row_ -= static_cast<int>(now - scrolls_seen_);
  scrolls_seen_ = now;
}

}  // namespace kelto
