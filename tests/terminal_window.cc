/*
 * Launches xterm or kitty as a child process on a given X server, feeds it keys through xdotool
 * and reads back its pixels and its text. The constructor builds the command line and spawns it
 * without waiting for a window; AwaitWindow then finds the window by the child's pid, stores its
 * id in window_ and gives it the focus. Typing and xterm's text dump need that focus, and Picture
 * needs that id, so AwaitWindow has to come before them. What ScreenText reads goes through own_:
 * kitty's control socket or xterm's dump files.
 */
#include "tests/terminal_window.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>

namespace kelto::testing {
namespace {

std::string Hex(Rgb colour) {
  // Eight bytes hold '#', six hex digits and the closing NUL: 0x40, 0x80, 0xC0 becomes "#4080c0".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// The shell the terminal runs, and what it is given: the program on its PATH, no DISPLAY.
std::vector<std::string> ShellCommand() {
  // env applies these changes before it looks up sh. The terminal itself keeps DISPLAY, which it
  // needs to reach the X server; the variable is dropped here, for the shell.
  return {"env",
          "-u",
          "DISPLAY",
          "-u",
          "WAYLAND_DISPLAY",
          "PS1=$ ",
          "PATH=" + ProgramPath().parent_path().string() + ":/usr/bin:/bin",
          "sh",
          "-i"};
}

}  // namespace

bool TerminalWindow::Installed(Kind kind) {
  const std::string name = kind == Kind::kXterm ? "xterm" : "kitty";
  // Looks for an executable file in three fixed folders and does not read the PATH variable.
  for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    if (access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

TerminalWindow::TerminalWindow(const XServer& server, const std::filesystem::path& folder,
                               const Options& options)
    : server_(server), options_(options) {
  std::vector<std::string> arguments;
  const std::string background = Hex(kTerminalBackground);
  if (options.kind == Kind::kXterm) {
    // Sixel graphics as a VT340 has them, with room for more colours than sixteen; F12 writes
    // the screen's text into a file.
    arguments = {"xterm"};
    if (options.sixel) {
      for (const char* word : {"-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
                               "XTerm*numColorRegisters: 256"}) {
        arguments.push_back(word);
      }
    }
    // The size counts character cells: 100 columns and 30 rows give "100x30+0+0", at the top left
    // corner of the screen. ScreenText searches for files whose names start with "screen" and
    // strikes the F12 bound here, so the two places have to change together.
    for (const std::string& word : std::initializer_list<std::string>{
             "-geometry",
             std::to_string(options.columns) + "x" + std::to_string(options.rows) + "+0+0", "-bg",
             background, "-fg", "white", "-xrm",
             "XTerm*printFileImmediate: " + (own_.path() / "screen").string(), "-xrm",
             "XTerm*printOptsImmediate: 1", "-xrm",
             "XTerm*VT100.translations: #override <Key>F12: print-immediate()"}) {
      arguments.push_back(word);
    }
    if (!options.font.empty()) {
      arguments.push_back("-fn");
      arguments.push_back(options.font);
    }
    // xterm takes everything after -e as the command to run, so this must stay its last option.
    arguments.push_back("-e");
  } else {
    // The c suffix gives the size in cells, which kitty heeds at the start because
    // remember_window_size is off. ScreenText builds the same socket path again to ask for the
    // text, and allow_remote_control lets kitty answer.
    arguments = {"kitty",
                 "--config",
                 "NONE",
                 "-o",
                 "initial_window_width=" + std::to_string(options.columns) + "c",
                 "-o",
                 "initial_window_height=" + std::to_string(options.rows) + "c",
                 "-o",
                 "font_size=10",
                 "-o",
                 "shell_integration=disabled",
                 "-o",
                 "enable_audio_bell=no",
                 "-o",
                 "remember_window_size=no",
                 "-o",
                 "window_padding_width=0",
                 "-o",
                 "background=" + background,
                 "-o",
                 "foreground=#ffffff",
                 "-o",
                 "allow_remote_control=yes",
                 "--listen-on",
                 "unix:" + (own_.path() / "kitty.socket").string()};
  }
  for (const std::string& word : ShellCommand()) arguments.push_back(word);

  // This list is handed over as the child's whole environment, not added to the caller's. With
  // HOME in own_, settings files in the user's home do not change the run.
  std::vector<std::string> environment = {
      "DISPLAY=" + server.display(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
      "HOME=" + own_.path().string(),
      // kitty draws through OpenGL: Mesa's software renderer on a server without a GPU.
      "LIBGL_ALWAYS_SOFTWARE=1"};
  AddSanitizerSettings(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Only the child changes its folder; the shell inherits it from the terminal, and the tests' own
  // working directory stays as it was.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const int spawned = posix_spawnp(&pid_, arguments[0].c_str(), &actions, nullptr,
                                   Pointers(arguments).data(), Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error instead of setting errno. The destructor does not run after
  // this throw, as construction never finished.
  if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
}

TerminalWindow::~TerminalWindow() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // With WNOHANG waitpid returns at once: 0 while the terminal still runs, its pid once it has
  // ended and been reaped. One that outlasts ten seconds is killed, and the blocking waitpid then
  // reaps it, so no zombie stays. own_ is destroyed after this body, when the terminal has ended.
  if (!AwaitTrue([&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
                 std::chrono::seconds(10))) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
}

bool TerminalWindow::AwaitWindow() {
  const bool found = AwaitTrue(
      [&] {
        const std::string windows =
            server_.Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid_)});
        // xdotool prints one id per line and the first is taken: "41\n57\n" gives "41". With no
        // output find returns npos, the string stays empty and the wait goes on.
        window_ = windows.substr(0, windows.find('\n'));
        return !window_.empty();
      },
      std::chrono::seconds(60));
  // --sync holds until the focus has moved, so that keys sent right afterwards reach this window.
  if (found) Xdotool({"windowfocus", "--sync", window_});
  return found;
}

void TerminalWindow::Xdotool(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  server_.Tool(command);
}

void TerminalWindow::Type(const std::string& text) const {
  Xdotool({"type", "--delay", "30", text});
}

void TerminalWindow::Key(const std::string& key) const {
  Xdotool({"key", "--delay", "30", key});
}

void TerminalWindow::KeyDown(const std::string& key) const {
  // The key stays down after xdotool exits, so a modifier held here also acts on later Key calls
  // until KeyUp lets it go.
  Xdotool({"keydown", key});
}

void TerminalWindow::KeyUp(const std::string& key) const {
  Xdotool({"keyup", key});
}

WindowPicture TerminalWindow::Picture() const {
  // A crop of the whole screen: kitty draws with OpenGL, which a picture of the window alone
  // may miss.
  const std::string info = server_.Tool({"xwininfo", "-id", window_});
  // stoi skips the blanks after the label and stops where the number ends. A window of 800 by 600
  // at 10, 20 gives the crop "800x600+10+20".
  const auto value = [&info](const std::string& label) {
    const size_t at = info.find(label);
    if (at == std::string::npos) throw std::runtime_error("xwininfo: no " + label);
    return std::stoi(info.substr(at + label.size()));
  };
  const std::string geometry = std::to_string(value("Width:")) + "x" +
                               std::to_string(value("Height:")) + "+" +
                               std::to_string(value("Absolute upper-left X:")) + "+" +
                               std::to_string(value("Absolute upper-left Y:"));
  return ReadPpm(server_.Tool(
      {"import", "-window", "root", "-crop", geometry, "+repage", "-depth", "8", "ppm:-"}));
}

std::string TerminalWindow::ScreenText() const {
  if (options_.kind == Kind::kKitty) {
    return server_.Tool(
        {"kitty", "@", "--to", "unix:" + (own_.path() / "kitty.socket").string(), "get-text"});
  }
  // xterm writes the screen into a file of the name given and a time stamp.
  for (const auto& entry : std::filesystem::directory_iterator(own_.path())) {
    // Old dumps go first; otherwise the wait below could end at once with an earlier screen.
    if (entry.path().filename().string().starts_with("screen")) {
      std::filesystem::remove(entry.path());
    }
  }
  Key("F12");
  std::filesystem::path dump;
  AwaitTrue([&] {
    for (const auto& entry : std::filesystem::directory_iterator(own_.path())) {
      if (entry.path().filename().string().starts_with("screen")) dump = entry.path();
    }
    return !dump.empty();
  });
  if (dump.empty()) return "";
  // Perhaps not whole yet: whoever looks for a text looks again.
  std::ifstream in(dump, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Rgb NearestPcColour(Rgb colour) {
  Rgb nearest;
  // Above the largest distance between colours of 8-bit channels, 3 * 255 * 255 = 195075, so the
  // first candidate is taken. The strict comparison below keeps the earlier of two equally near
  // ones.
  int best = 1 << 30;
  for (const uint8_t value : kDefaultPalette) {
    const Rgb candidate = RgbOfColourValue(value);
    const int dr = colour.red - candidate.red;
    const int dg = colour.green - candidate.green;
    const int db = colour.blue - candidate.blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

}  // namespace kelto::testing
