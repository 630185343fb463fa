// The line editor of the line input: edits one answer of at most 255 characters on the
// screen, starting at the cursor, until Enter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/display/display_services.h"
#include "services/dos_console.h"
#include "services/keyboard/edit_key.h"
#include "services/program_ends.h"

namespace kelto {

// Where the editor's keys come from: the keyboard, or standard input byte by byte.
class EditKeySource {
 public:
  virtual ~EditKeySource() = default;
  // Whether a further key is there already (keys typed ahead are put into the line together).
  virtual bool KeyWaiting() = 0;
  // The next key; nothing at the end of a redirected input.
  virtual std::optional<EditKey> NextKey() = 0;
};

class LineEditor {
 public:
  static constexpr size_t kMaxLength = 255;
  static constexpr size_t kGroupSize = 16;

  // The editor's echo goes to the screen only; Enter writes the whole answer again where the
  // console's texts go when they go elsewhere too: to redirected standard output, or to the
  // printer while the printer echo is on.
  LineEditor(DisplayServices& display, DosConsole& console, ProgramEnds& ends,
             bool output_redirected, const bool& printer_echo)
      : display_(display),
        console_(console),
        ends_(ends),
        output_redirected_(output_redirected),
        printer_echo_(printer_echo) {}

  // Returns the accepted answer. The end of a redirected input is error 62; a break ends the
  // program.
  std::string Edit(EditKeySource& keys);

 private:
  struct ScreenPosition {
    int row;
    int column;
  };

  void PutTypedGroup();
  // How many of `wanted` characters put in at the edit position the answer has room for.
  size_t Room(size_t wanted) const;
  void PutIntoLine(const std::string& characters);
  void HandleEditingCode(uint8_t code);
  void Accept();
  void MoveTo(size_t position);
  void WordLeft();
  void WordRight();
  void DeleteAt(size_t position);
  void EraseToEnd();
  void EraseAll();
  void ToggleFunctionKeyLine();

  // The screen brought up to date from `first_changed` on, for a line that was old_length long.
  void Refresh(size_t first_changed, size_t old_length);
  void WriteFrom(size_t position, OutputRoute route = OutputRoute::kScreen);
  void ShowCursorAt(size_t position);
  ScreenPosition PositionOf(size_t index) const;
  void FollowScrolls();
  void ShowCursor();

  DisplayServices& display_;
  DosConsole& console_;
  ProgramEnds& ends_;
  bool output_redirected_;
  const bool& printer_echo_;

  std::string line_;
  size_t position_ = 0;
  bool insert_mode_ = false;
  std::string typed_group_;
  int start_row_ = 1;  // where the answer begins on the screen
  int start_column_ = 1;
  uint32_t scrolls_seen_ = 0;
};

}  // namespace kelto
