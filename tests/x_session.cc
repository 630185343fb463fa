/*
 * Starts a private Xvfb server, then the program under test inside it, each as a child process
 * that is killed and reaped when its object goes. Tools such as xdotool, xprop and import do all
 * the work on the window: each runs through XServer::Tool, which blocks until the tool ends and
 * returns what it printed. CaptureScreen shrinks a picture of the window to the program's own
 * pixels, and TextRows reads those as characters. AwaitWindow has to come before titles are read
 * or keys are sent, since it finds the window's id and gives it the keyboard focus.
 */
#include "tests/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <thread>

#include "host/window/shown_area.h"
#include "services/display/font.h"

extern char** environ;

namespace kelto::testing {
namespace {

// Stops at end of file or at a read error alike. A pipe reaches its end only when no process holds
// its write end, so the caller must close its own copy first.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<size_t>(count));
  }
  return text;
}

// A short, fixed environment for the tools and the program, so that settings of the user who runs
// the tests cannot change a result. Xvfb itself is started with the test's own.
std::vector<std::string> Environment(const std::string& display) {
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C", "DISPLAY=" + display};
  AddSanitizerSettings(environment);
  return environment;
}

}  // namespace

// Each failure returns before pid_ and display_ are set, so they tell of a server only once it is
// ready.
XServer::XServer() {
  int numbers[2];
  // Not close-on-exec: Xvfb must inherit the write end, whose number it gets after -displayfd.
  if (pipe(numbers) != 0) return;
  // -r: a key held by a test is held, never repeated, however slowly the test runs.
  std::vector<std::string> arguments = {"Xvfb",      "-displayfd", std::to_string(numbers[1]),
                                        "-screen",   "0",          "1600x1200x24",
                                        "-nolisten", "tcp",        "-noreset",
                                        "-r"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, numbers[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, "Xvfb", &actions, nullptr, Pointers(arguments).data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy closed, a server that dies early ends the read below at once, not after the
  // time limit.
  close(numbers[1]);
  if (spawned != 0) {
    close(numbers[0]);
    return;
  }
  // The server writes its display number when it is ready for clients.
  std::string number;
  pollfd ready{numbers[0], POLLIN, 0};
  // The 20 seconds run anew for each byte. The newline shows that the number is whole: "99\n"
  // becomes the display ":99".
  while (number.find('\n') == std::string::npos && poll(&ready, 1, 20000) > 0) {
    char c;
    if (read(numbers[0], &c, 1) != 1) break;
    number += c;
  }
  close(numbers[0]);
  if (number.find('\n') == std::string::npos) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return;
  }
  number.pop_back();
  pid_ = pid;
  display_ = ":" + number;
}

XServer::~XServer() {
  Kill();
}

// May be called twice, by a test and then by the destructor: the pid is forgotten once reaped, as
// the system may give it to another process.
void XServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// Returns the tool's standard output; its error output is dropped. `status`, if given, gets the
// exit code, or -1 when a signal ended the tool. Throws only when the tool cannot be started, so a
// failed tool must be noticed by its status or its text.
std::string XServer::Tool(const std::vector<std::string>& arguments, int* status) const {
  int output[2];
  // Close-on-exec: tools run from two threads at once (a watcher while keys are typed), and a
  // tool that inherited another's pipe would hold that one's output open until it ended.
  if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copy made as descriptor 1 does not inherit close-on-exec, so it stays open in the tool.
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, output[1]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argv = arguments;
  std::vector<std::string> environment = Environment(display_);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(),
                                   Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  // Read first, then wait: a tool with more output than the pipe holds, such as a picture, would
  // block in its write and never end.
  std::string text = ReadAll(output[0]);
  close(output[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  if (status != nullptr) *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return text;
}

WindowPicture ReadPpm(const std::string& ppm) {
  // P6, width, height, 255, one blank, then the pixels.
  size_t position = 0;
  // Takes the next word and leaves `position` on the blank after it; at the end of the data it
  // gives an empty string, which the checks below refuse.
  const auto field = [&] {
    while (position < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[position])))
      ++position;
    const size_t start = position;
    while (position < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[position])))
      ++position;
    return ppm.substr(start, position - start);
  };
  if (field() != "P6") throw std::runtime_error("no picture of the window");
  WindowPicture picture;
  picture.width = std::stoi(field());
  picture.height = std::stoi(field());
  if (field() != "255") throw std::runtime_error("not eight bits a colour");
  // Exactly one blank is skipped, since the first pixel's bytes may themselves have the value of a
  // blank.
  ++position;
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  if (ppm.size() < position + count * 3) throw std::runtime_error("a short picture");
  picture.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    picture.pixels[i] = {static_cast<uint8_t>(ppm[position + 3 * i]),
                         static_cast<uint8_t>(ppm[position + 3 * i + 1]),
                         static_cast<uint8_t>(ppm[position + 3 * i + 2])};
  }
  return picture;
}

// Takes one window pixel for each screen pixel, from the middle of the area it covers, away from
// edges where scaling may blend colours. In an area twice the screen's width, x = 0 reads offset 1
// and x = 1 offset 3; at equal width, x reads offset x.
ScreenImage CaptureScreen(const XServer& server, const std::string& window) {
  const WindowPicture picture =
      ReadPpm(server.Tool({"import", "-window", window, "-depth", "8", "ppm:-"}));
  const ShownArea area = ShownAreaIn(picture.width, picture.height);
  ScreenImage image;
  for (int y = 0; y < ScreenImage::kHeight; ++y) {
    const int wy = area.y + (2 * y + 1) * area.height / (2 * ScreenImage::kHeight);
    for (int x = 0; x < ScreenImage::kWidth; ++x) {
      const int wx = area.x + (2 * x + 1) * area.width / (2 * ScreenImage::kWidth);
      image.pixels[static_cast<size_t>(y * ScreenImage::kWidth + x)] = picture.At(wx, wy);
    }
  }
  return image;
}

// Reads 25 rows of 80 cells, each 8 by 14 pixels, by looking up each cell's bits among the glyphs
// of codes 32 to 126. Black counts as paper and any single other colour as ink. A cell with two
// inks or an unknown shape gives "?", the same as a real question mark.
std::vector<std::string> TextRows(const ScreenImage& image) {
  static const std::map<Glyph, char> characters = [] {
    std::map<Glyph, char> map;
    for (int code = 32; code < 127; ++code) map.emplace(GlyphOf(static_cast<uint8_t>(code)), code);
    return map;
  }();
  constexpr Rgb kBlack{0, 0, 0};
  std::vector<std::string> rows;
  for (int row = 0; row < 25; ++row) {
    std::string text;
    for (int column = 0; column < 80; ++column) {
      Glyph bits{};
      std::optional<Rgb> ink;
      bool mixed = false;
      for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 8; ++x) {
          const Rgb pixel = image.At(8 * column + x, 14 * row + y);
          if (pixel == kBlack) continue;
          if (ink && *ink != pixel) mixed = true;
          ink = pixel;
          // The leftmost pixel is the highest bit: x = 0 sets 0x80, x = 7 sets 0x01.
          bits[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
        }
      }
      const auto found = characters.find(bits);
      text += mixed || found == characters.end() ? '?' : found->second;
    }
    rows.push_back(text);
  }
  return rows;
}

// Asks `done` before looking at the clock, so even a limit of zero gives it one try. The limit is
// not checked while `done` runs, so a slow one can overrun it.
bool AwaitTrue(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Output goes to files, not pipes: the program can never block on a full pipe, and the text can be
// read after it has ended.
WindowedProgram::WindowedProgram(const XServer& server, const std::filesystem::path& directory,
                                 const Options& options)
    : server_(server) {
  const std::filesystem::path output = streams_.path() / "stdout";
  const std::filesystem::path errors = streams_.path() / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added, so a relative input path is taken from the
  // test's directory, not from `directory`, which is entered last.
  posix_spawn_file_actions_addopen(
      &actions, 0, options.input.empty() ? "/dev/null" : options.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1,
                                   options.output_to_null ? "/dev/null" : output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  // A session of its own: no controlling terminal, as when started from a desktop.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<std::string> arguments = {ProgramPath().string(), "--display=window"};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = Environment(server.display());
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  const int spawned = posix_spawn(&pid_, arguments[0].c_str(), &actions, &attributes,
                                  Pointers(arguments).data(), Pointers(environment).data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start the program");
}

// Once Wait has reaped the program its pid may belong to another process, so it must not be killed
// here.
WindowedProgram::~WindowedProgram() {
  if (ended_ || pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

// xdotool prints one id a line and the first is taken; the result is empty if no window appears in
// time. The focus is set because Keys and Type name no window: their keys go to whichever has the
// focus.
std::string WindowedProgram::AwaitWindow() {
  AwaitTrue([&] {
    const std::string found = server_.Tool({"xdotool", "search", "--name", "^kelto"});
    window_ = found.substr(0, found.find('\n'));
    return !window_.empty();
  });
  if (!window_.empty()) server_.Tool({"xdotool", "windowfocus", "--sync", window_});
  return window_;
}

std::string WindowedProgram::Title() const {
  return Property("_NET_WM_NAME");
}

std::string WindowedProgram::PlainTitle() const {
  return Property("WM_NAME");
}

// The value is what stands between the first and last quote of xprop's line, or empty if there is
// no such pair.
std::string WindowedProgram::Property(const std::string& name) const {
  const std::string line = server_.Tool({"xprop", "-id", window_, "-notype", name});
  const size_t open = line.find('"');
  const size_t close = line.rfind('"');
  if (open == std::string::npos || close == open) return "";
  // xprop writes the bytes outside ASCII as octal escapes.
  std::string title;
  for (size_t i = open + 1; i < close; ++i) {
    // The en dash of a title comes as \342\200\223 and turns back into its three UTF-8 bytes. The
    // bound keeps all three digits before the closing quote.
    if (line[i] == '\\' && i + 3 < close) {
      title += static_cast<char>(std::stoi(line.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      title += line[i];
    }
  }
  return title;
}

// Returns when the keys are sent, not when the program has acted on them, so a test must await
// their effect. A delay of 0 sends them back to back.
void WindowedProgram::Keys(const std::vector<std::string>& keys, int delay_ms) const {
  std::vector<std::string> arguments = {"xdotool", "key", "--delay", std::to_string(delay_ms)};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  server_.Tool(arguments);
}

void WindowedProgram::Type(const std::string& text) const {
  server_.Tool({"xdotool", "type", "--delay", "40", text});
}

// After a timeout it may be called again, as the program is still running. After a result it may
// not: the child is reaped, so waitpid would fail until the limit and give nullopt.
std::optional<ProgramResult> WindowedProgram::Wait(std::chrono::milliseconds limit) {
  int status = 0;
  const bool ended = AwaitTrue([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
  if (!ended) return std::nullopt;
  ended_ = true;
  return ResultOf(streams_.path() / "stdout", streams_.path() / "stderr", status);
}

}  // namespace kelto::testing
