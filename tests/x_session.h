// A private X server (Xvfb) for the window's end-to-end tests, the tools that drive it as a user
// would (xdotool through XTEST, ImageMagick's import), and the program run in it with its
// standard input the console (/dev/null), so that its keys come from its window.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/display/screen_image.h"
#include "tests/program_run.h"

namespace kelto::testing {

class XServer {
 public:
  // Starts Xvfb on a free display; no server when Xvfb cannot start (started() is false).
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& display() const { return display_; }  // ":N"
  // Ends the server at once, as a display connection is lost.
  void Kill();

  // Runs a tool on this display and returns its standard output; its exit code in `status`.
  std::string Tool(const std::vector<std::string>& arguments, int* status = nullptr) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A picture of any size, row by row from the top.
struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The picture in a binary PPM (P6, eight bits a colour), as ImageMagick's import writes it.
WindowPicture ReadPpm(const std::string& ppm);

// The window's picture, its pixels as the screen's 640 × 350, read at the middle of each
// pixel's place in the shown area of a window of 1280 × 960 (two whole steps).
ScreenImage CaptureScreen(const XServer& server, const std::string& window);

// The text of each row of a text-mode or mode-9 picture, cells matched against the font: a
// cell in any other colour than black and one other is '?'.
std::vector<std::string> TextRows(const ScreenImage& image);

// Waits, looking again and again, until `done` holds; false after `limit`.
bool AwaitTrue(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(30));

class WindowedProgram {
 public:
  struct Options {
    std::vector<std::string> arguments = {};
    bool output_to_null = false;       // the console: the texts go to the window
    std::filesystem::path input = {};  // standard input from this file; /dev/null when empty
    std::vector<std::string> environment = {};  // NAME=VALUE, beside the usual ones
  };
  WindowedProgram(const XServer& server, const std::filesystem::path& directory,
                  const Options& options);
  ~WindowedProgram();
  WindowedProgram(const WindowedProgram&) = delete;
  WindowedProgram& operator=(const WindowedProgram&) = delete;

  // Waits for the window and gives it the keyboard; its id, or empty when none came.
  std::string AwaitWindow();
  const std::string& window() const { return window_; }
  // The title, as _NET_WM_NAME holds it (UTF-8).
  std::string Title() const;
  // The title as WM_NAME holds it (Latin-1), for window managers that know no other.
  std::string PlainTitle() const;
  // xdotool's key names, `delay_ms` apart.
  void Keys(const std::vector<std::string>& keys, int delay_ms = 40) const;
  void Type(const std::string& text) const;
  pid_t pid() const { return pid_; }
  // Waits for the end; nullopt when it did not come within `limit`.
  std::optional<ProgramResult> Wait(std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  // A text property of the window, its bytes as they are.
  std::string Property(const std::string& name) const;

  const XServer& server_;
  TemporaryDirectory streams_;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string window_;
};

}  // namespace kelto::testing
