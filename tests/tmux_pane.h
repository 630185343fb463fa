// A real terminal for end-to-end tests: a tmux server of its own with one pane of a given size,
// in which a shell script runs; keys are typed with send-keys and the screen is read with
// capture-pane, characters and colours.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelto::testing {

// A colour of the 256-colour palette (the sixteen ANSI colours first), as kIndexedColour | N.
inline constexpr int kIndexedColour = 0x1000000;

// A cell of the pane as capture-pane shows it: its character and colours as 0xRRGGBB or an
// indexed colour, or -1 for the terminal's default.
struct PaneCell {
  char32_t glyph = U' ';
  int ink = -1;
  int paper = -1;
};

class TmuxPane {
 public:
  // Starts `script` (sh) in `directory` in a pane of columns × rows cells.
  TmuxPane(const std::filesystem::path& directory, const std::string& script, int columns,
           int rows);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Key names as tmux knows them (Enter, Home, C-c, BSpace) or, with Literal, text.
  void Keys(const std::vector<std::string>& keys) const;
  void Type(const std::string& text) const;
  // Pastes `text` as tmux pastes its buffers: between the brackets of a paste where the
  // program asked for them and `bracketed` is set, else as if typed.
  void Paste(const std::string& text, bool bracketed) const;
  // Records every byte the program writes to the pane into `file`, from now on.
  void Record(const std::filesystem::path& file) const;
  // Closes the pane, as closing a terminal window does: the terminal hangs up.
  void Kill() const;
  // Gives the pane another size, as a user resizes a terminal.
  void Resize(int columns, int rows) const;

  // The pane's rows as text (trailing blanks removed).
  std::vector<std::string> Lines() const;
  // The pane's cells with their colours.
  std::vector<std::vector<PaneCell>> Cells() const;
  // A tmux format of the pane, such as #{cursor_x}.
  std::string Format(const std::string& format) const;

  // Waits (at most a minute, for the slow sanitizer builds) until `ready` holds for the
  // pane's lines; false when it never does.
  bool AwaitLines(const std::function<bool(const std::vector<std::string>&)>& ready) const;
  bool AwaitLinesFor(std::chrono::milliseconds limit,
                     const std::function<bool(const std::vector<std::string>&)>& ready) const;
  // Waits until some row holds `text`.
  bool AwaitText(const std::string& text) const;
  // Waits (at most a minute) until a tmux format of the pane, such as #{pane_title}, is `value`.
  bool AwaitFormat(const std::string& format, const std::string& value) const;

 private:
  std::string Tmux(const std::string& arguments) const;
  std::string socket_;
};

// The rows of a pane's text joined by newlines, for failure messages.
std::string Shown(const std::vector<std::string>& lines);

}  // namespace kelto::testing
