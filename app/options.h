// The command line: which presenter shows the screen, where screenshots and the printer echo
// go, --help and --version, and a FILE whose name is typed at the prompt. None of it changes
// what the program does.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelto {

enum class DisplayKind { kWindow, kTerminal, kNone };

struct Options {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  std::optional<DisplayKind> display;  // absent: chosen from the surroundings
  std::optional<std::filesystem::path> screenshots;
  std::optional<std::filesystem::path> printer;  // absent: the first parallel printer
  std::optional<std::string> file;               // the FILE argument, as given
};

// A command line that cannot be run; its message is the whole line for standard error.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name. --help and --version (-h, -V) end the parse where
// they stand; after "--" an argument is FILE even when it begins with "-". At most one FILE.
Options ParseOptions(std::span<const std::string_view> arguments);

// What the environment offers a presenter.
struct Surroundings {
  bool graphical_display = false;     // DISPLAY or WAYLAND_DISPLAY is set
  bool controlling_terminal = false;  // /dev/tty can be opened
  bool scripted = false;              // standard input and output both carry data
  bool window_built = false;          // the presenter modules are installed beside the program
  bool terminal_built = false;
  bool Built(DisplayKind kind) const;
};
// Everything but the modules, which the caller looks for; a script reads as scripted alone.
Surroundings ReadSurroundings();

// The presenters to try, in order, until one can be opened: the one asked for, which must be
// built; else window where a graphical display is there, terminal where there is a terminal,
// and always none last. A scripted run uses nothing of a console and gets none alone.
std::vector<DisplayKind> ChooseDisplays(const Options& options, const Surroundings& surroundings);

std::string_view NameOf(DisplayKind kind);

// Makes the directory and its missing parents, and makes sure that files can be created in it
// (by creating one and removing it). What cannot be made or written is refused, with the reason.
void CheckScreenshotDirectory(const std::filesystem::path& directory);

// Makes sure that the printer echo can go to `printer`: an existing file or device that can be
// written, or a new file in an existing directory (created only when the echo is first switched
// on). What cannot be written is refused, with the reason; nothing is created.
void CheckPrinter(const std::filesystem::path& printer);

std::string UsageText();

}  // namespace kelto
