#include "app/options.h"

#include <algorithm>

#include "host/text/shell_quoted.h"

namespace kelto {
namespace {

constexpr std::string_view kDisplayOption = "--display=";
constexpr std::string_view kScreenshotsOption = "--screenshots=";
constexpr std::string_view kPrinterOption = "--printer=";
// Where the help of an option begins in the usage text.
constexpr size_t kUsageColumn = 22;

const Display* ParseDisplay(std::string_view value) {
  if (const Display* display = FindDisplay(value)) return display;
  throw CommandLineError("kelto: invalid display " + ShellQuoted(value) +
                         " (valid: " + DisplayNames() + ")");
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
      const std::string_view example = argument == "--display"       ? Displays().back().name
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

std::string UsageText() {
  std::string text =
      "Usage: kelto [OPTION]... [FILE]\n"
      "Shows the raw bytes of a file as a picture of their bits, one block of 572 bytes a "
      "page.\n"
      "561 of a block's 572 bytes can be seen: its first 11 are drawn and then covered\n"
      "by the next 11, which land on the same rows.\n"
      "It asks for the file name; a file named standard.nam must be in the current "
      "directory.\n"
      "\n";
  for (const Display& display : Displays()) {
    std::string option = "  --display=" + std::string(display.name);
    option.resize(std::max(option.size() + 1, kUsageColumn), ' ');
    text += option + std::string(display.usage) + "\n";
  }
  return text +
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
