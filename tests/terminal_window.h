// A real terminal emulator (xterm, kitty) on a private X server, running an interactive shell
// in a folder, driven as a user drives it: keys through XTEST, pictures of its window, and the
// text of its screen as the terminal itself tells it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/x_session.h"

namespace kelto::testing {

// The terminal's own background: no colour of the PC's, so that what the program draws stands
// out from it.
inline constexpr Rgb kTerminalBackground{0x40, 0x80, 0xC0};

class TerminalWindow {
 public:
  enum class Kind { kXterm, kKitty };
  struct Options {
    Kind kind = Kind::kXterm;
    int columns = 100;
    int rows = 30;
    std::string font;   // an X font for xterm, the default when empty
    bool sixel = true;  // xterm as a VT340, with sixel graphics; else as it comes, with none
  };

  // Whether the terminal's program is on the PATH.
  static bool Installed(Kind kind);
  // Starts the terminal with `sh -i` in `folder`; the program's folder is on its PATH and
  // DISPLAY is not set in it, as over SSH.
  TerminalWindow(const XServer& server, const std::filesystem::path& folder,
                 const Options& options);
  ~TerminalWindow();
  TerminalWindow(const TerminalWindow&) = delete;
  TerminalWindow& operator=(const TerminalWindow&) = delete;

  // Waits for the window and gives it the keyboard; false when none came.
  bool AwaitWindow();
  // Text typed, a key struck, a key pressed or let go (xdotool's key names).
  void Type(const std::string& text) const;
  void Key(const std::string& key) const;
  void KeyDown(const std::string& key) const;
  void KeyUp(const std::string& key) const;

  // The window as it shows now.
  WindowPicture Picture() const;
  // The text of the screen the terminal shows now, rows ending in newlines.
  std::string ScreenText() const;

 private:
  void Xdotool(const std::vector<std::string>& arguments) const;

  const XServer& server_;
  Options options_;
  TemporaryDirectory own_;  // kitty's control socket, xterm's screen dumps
  pid_t pid_ = -1;
  std::string window_;
};

// The nearest of the sixteen colours of the PC's default palette.
Rgb NearestPcColour(Rgb colour);

}  // namespace kelto::testing
