// The command line: which presenter shows the screen, where screenshots go, --help and
// --version. None of it changes what the program does.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelto {

enum class DisplayKind { kWindow, kTerminal, kNone };

struct Options {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  std::optional<DisplayKind> display;  // absent: chosen from the surroundings
  std::optional<std::filesystem::path> screenshots;
};

// A command line that cannot be run; its message is the whole line for standard error.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name. --help and --version end the parse where they stand.
Options ParseOptions(std::span<const std::string_view> arguments);

// What the environment offers a presenter.
struct Surroundings {
  bool graphical_display = false;     // DISPLAY or WAYLAND_DISPLAY is set
  bool controlling_terminal = false;  // /dev/tty can be opened
};
Surroundings ReadSurroundings();

// Whether this build holds the presenter.
bool PresenterBuilt(DisplayKind kind);

// The chosen presenter: the one asked for, which must be built, or else window, terminal or
// none as the surroundings allow, falling back to none while the others are not built.
DisplayKind ChooseDisplay(const Options& options, const Surroundings& surroundings);

// Makes the directory and its missing parents, and makes sure that files can be created in it
// (by creating one and removing it). What cannot be made or written is refused, with the reason.
void CheckScreenshotDirectory(const std::filesystem::path& directory);

std::string UsageText();

}  // namespace kelto
