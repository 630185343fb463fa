#include "app/options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/posix/process_standard_streams.h"
#include "host/text/shell_quoted.h"

namespace kelto {
namespace {

constexpr std::string_view kDisplayOption = "--display=";
constexpr std::string_view kScreenshotsOption = "--screenshots=";
constexpr std::string_view kPrinterOption = "--printer=";

DisplayKind ParseDisplay(std::string_view value) {
  for (const DisplayKind kind :
       {DisplayKind::kWindow, DisplayKind::kTerminal, DisplayKind::kNone}) {
    if (value == NameOf(kind)) return kind;
  }
  throw CommandLineError("kelto: invalid display " + ShellQuoted(value) +
                         " (valid: window, terminal, none)");
}

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

Options ParseOptions(std::span<const std::string_view> arguments) {
  Options options;
  bool only_files = false;
  for (const std::string_view argument : arguments) {
    if (only_files || !argument.starts_with("-")) {
      if (options.file) {
        throw CommandLineError("kelto: unexpected argument " + ShellQuoted(argument) +
                               " (one FILE at a time)");
      }
      options.file = std::string(argument);
      continue;
    }
    if (argument == "--") {
      only_files = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      options.action = Options::Action::kHelp;
      return options;
    }
    if (argument == "--version" || argument == "-V") {
      options.action = Options::Action::kVersion;
      return options;
    }
    if (argument.starts_with(kDisplayOption)) {
      options.display = ParseDisplay(argument.substr(kDisplayOption.size()));
    } else if (argument.starts_with(kScreenshotsOption)) {
      const std::string_view directory = argument.substr(kScreenshotsOption.size());
      if (directory.empty()) throw CommandLineError("kelto: --screenshots needs a directory");
      options.screenshots = std::filesystem::path(directory);
    } else if (argument.starts_with(kPrinterOption)) {
      const std::string_view printer = argument.substr(kPrinterOption.size());
      if (printer.empty()) throw CommandLineError("kelto: --printer needs a file or device");
      options.printer = std::filesystem::path(printer);
    } else if (argument == "--display" || argument == "--screenshots" || argument == "--printer") {
      const std::string_view example = argument == "--display"       ? "none"
                                       : argument == "--screenshots" ? "DIR"
                                                                     : "PATH";
      throw CommandLineError("kelto: option " + ShellQuoted(argument) + " needs a value, as in " +
                             std::string(argument) + "=" + std::string(example));
    } else {
      throw CommandLineError("kelto: unrecognized option " + ShellQuoted(argument));
    }
  }
  return options;
}

std::string_view NameOf(DisplayKind kind) {
  switch (kind) {
    case DisplayKind::kWindow:
      return "window";
    case DisplayKind::kTerminal:
      return "terminal";
    case DisplayKind::kNone:
      break;
  }
  return "none";
}

bool Surroundings::Built(DisplayKind kind) const {
  switch (kind) {
    case DisplayKind::kWindow:
      return window_built;
    case DisplayKind::kTerminal:
      return terminal_built;
    case DisplayKind::kNone:
      break;
  }
  return true;
}

Surroundings ReadSurroundings() {
  Surroundings surroundings;
  surroundings.scripted = CarriesData(0) && CarriesData(1);
  if (surroundings.scripted) return surroundings;  // nothing else decides then
  surroundings.graphical_display = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  surroundings.controlling_terminal = terminal >= 0;
  if (terminal >= 0) close(terminal);
  return surroundings;
}

std::vector<DisplayKind> ChooseDisplays(const Options& options, const Surroundings& surroundings) {
  if (options.display) {
    if (!surroundings.Built(*options.display)) {
      throw CommandLineError("kelto: --display=" + std::string(NameOf(*options.display)) +
                             " is not available: its module is not installed beside the "
                             "program; use --display=none");
    }
    return {*options.display};
  }
  std::vector<DisplayKind> kinds;
  if (!surroundings.scripted) {
    if (surroundings.graphical_display && surroundings.window_built) {
      kinds.push_back(DisplayKind::kWindow);
    }
    if (surroundings.controlling_terminal && surroundings.terminal_built) {
      kinds.push_back(DisplayKind::kTerminal);
    }
  }
  kinds.push_back(DisplayKind::kNone);
  return kinds;
}

void CheckScreenshotDirectory(const std::filesystem::path& directory) {
  const std::string shown = ShellQuoted(directory.string());
  // Made with its missing parents, as mkdir -p makes them.
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    throw CommandLineError("kelto: cannot make the screenshot directory " + shown + ": " +
                           error.message());
  }
  if (!std::filesystem::is_directory(directory, error)) {
    throw CommandLineError("kelto: cannot write screenshots into " + shown + ": Not a directory");
  }
  std::string probe = (directory / ".kelto-probe-XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    throw CommandLineError("kelto: cannot write screenshots into " + shown + ": " +
                           std::strerror(errno));
  }
  close(fd);
  unlink(probe.c_str());
}

void CheckPrinter(const std::filesystem::path& printer) {
  const auto refuse = [&printer](int error) {
    throw CommandLineError("kelto: cannot print to " + ShellQuoted(printer.string()) + ": " +
                           std::strerror(error));
  };
  struct stat status;
  if (stat(printer.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) refuse(EISDIR);
    if (access(printer.c_str(), W_OK) != 0) refuse(errno);
    return;
  }
  if (errno != ENOENT) refuse(errno);
  // A new file, made at the first echo, in a folder that is there and takes new files.
  const std::filesystem::path folder =
      printer.has_parent_path() ? printer.parent_path() : std::filesystem::path(".");
  struct stat folder_status;
  if (stat(folder.c_str(), &folder_status) != 0) refuse(errno);
  if (!S_ISDIR(folder_status.st_mode)) refuse(ENOTDIR);
  if (access(folder.c_str(), W_OK | X_OK) != 0) refuse(errno);
}

std::string UsageText() {
  return "Usage: kelto [OPTION]... [FILE]\n"
         "Shows the raw bytes of a file as a picture of their bits, one block of 572 bytes a "
         "page.\n"
         "561 of a block's 572 bytes can be seen: its first 11 are drawn and then covered\n"
         "by the next 11, as the original program drew them.\n"
         "It asks for the file name; a file named standard.nam must be in the current "
         "directory.\n"
         "\n"
         "  --display=window    a window showing the PC screen\n"
         "  --display=terminal  the screen in this terminal\n"
         "  --display=none      no device: the screen exists only in memory and in screenshots\n"
         "                      Default: window when a graphical display is there, else\n"
         "                      terminal when there is a terminal, else none; none too when\n"
         "                      standard input and output are both redirected.\n"
         "  --screenshots=DIR   write the screen as 640 x 350 PNG files: DIR/page-NN.png when\n"
         "                      page NN waits for its key, DIR/exit.png with the last screen\n"
         "  --printer=PATH      where the echo of Ctrl+PrtSc goes (the PC's printer, LPT1): a\n"
         "                      device is written, a file appended to (made when missing);\n"
         "                      default /dev/lp0\n"
         "  -h, --help          show this help and exit\n"
         "  -V, --version       show the version and exit\n"
         "\n"
         "Names are DOS names on drive C:, which is /; the current directory is the working\n"
         "directory. A name that is no DOS name (longer than 8.3, beginning with a dot, or\n"
         "holding a blank, a character DOS refuses or one outside ASCII) is reached by its\n"
         "short alias, made as FAT makes them: 'holiday photo.jpg' is HOLIDA~1.JPG,\n"
         "'My Files/archive.tar.gz' is MYFILE~1\\ARCHIV~1.GZ. Aliases are derived from the\n"
         "names of the directory, not stored: one can change when a name that sorts before\n"
         "it appears there. The DOS form of the working directory must fit the 64\n"
         "characters of a DOS current directory.\n"
         "\n"
         "With FILE, its DOS name is typed at the prompt, followed by Enter: relative to the\n"
         "current directory when FILE lies below it, else from the root (C:\\...). The rest\n"
         "runs as without it: standard.nam is still needed, and the page keys come from the\n"
         "keyboard or from standard input. A FILE that does not exist, has no DOS name within\n"
         "the limits, is a directory, cannot be read, or is a FIFO, socket or device whose\n"
         "reads would wait is refused, and nothing is created.\n"
         "\n"
         "In a terminal, Ctrl+^ (Ctrl+6) is Ctrl+Break and Ctrl+_ (Ctrl+/) is Ctrl+Num Lock,\n"
         "the keys that most terminals cannot send.\n"
         "\n"
         "With standard input redirected, the name and the page keys are read from it; with\n"
         "standard output redirected, the texts are written to it as lines ending in CR LF.\n"
         "Exit status: 0 for every end of a viewing (closing the window too); 1 when the\n"
         "display is lost, a module cannot be loaded or standard output cannot be written\n"
         "(a full disk); 2 for a bad command line, a refused FILE or --printer, a working\n"
         "directory too deep for DOS or a display that cannot be had; 128+N after signal N\n"
         "(SIGTERM, SIGHUP); 255 when the run time cannot start.\n"
         "After an error report, or an \"End of File!!\" before the first page, the reason\n"
         "is written on standard error.\n";
}

}  // namespace kelto
