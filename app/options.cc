/*
 * Turns the words after the program's name into an Options value and builds the text for --help.
 * ParseOptions walks the arguments once, from left to right, and writes each value into its field,
 * so a repeated option keeps its last value while a second FILE is refused. Offsets go through
 * ParseOffset and display names through ParseDisplay; the first fault found ends the parse as a
 * CommandLineError. Paths are only stored, not opened or checked.
 */
#include "app/options.h"

#include <algorithm>
#include <array>
#include <limits>

#include "host/text/shell_quoted.h"

namespace kelto {
namespace {

// The equals sign is part of each constant, so a bare --skip matches none of them and reaches the
// branch that reports a missing value. The text after the constant's length is the value.
constexpr std::string_view kDisplayOption = "--display=";
constexpr std::string_view kScreenshotsOption = "--screenshots=";
constexpr std::string_view kPrinterOption = "--printer=";
constexpr std::string_view kSkipOption = "--skip=";
// Where the help of an option begins in the usage text.
constexpr size_t kUsageColumn = 22;

// A null from FindDisplay means an unknown name; the error then lists the valid ones.
const Display* ParseDisplay(std::string_view value) {
  if (const Display* display = FindDisplay(value)) return display;
  throw CommandLineError("kelto: invalid display " + ShellQuoted(value) +
                         " (valid: " + DisplayNames() + ")");
}

// Returns the error for ParseOffset to throw. `text` is the whole offset as typed, sign and suffix
// included, not the part still being read.
CommandLineError BadOffset(std::string_view text, std::string_view why) {
  return CommandLineError("kelto: invalid offset " + ShellQuoted(text) + " (" + std::string(why) +
                          ")");
}

}  // namespace

// Peels the text from both ends, the sign and 0x from the front and the suffix from the back; what
// remains must be digits. For 0x10K the base is 16 and the unit 1024, 10 reads as 16, and bytes
// becomes 16384.
ByteOffset ParseOffset(std::string_view text) {
  constexpr std::string_view kForms = "a number such as 4096, 0x7c00, 64K, 1MB or -572";
  ByteOffset offset;
  std::string_view rest = text;
  if (rest.starts_with('-')) {
    // The sign is kept in this flag alone and bytes holds the magnitude: -572 is 572 with from_end
    // set, and -0 still counts from the end.
    offset.from_end = true;
    rest.remove_prefix(1);
  }
  unsigned base = 10;
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    base = 16;
    rest.remove_prefix(2);
  }
  constexpr std::array<std::pair<std::string_view, uint64_t>, 6> kSuffixes = {{
      {"KB", 1000},
      {"MB", 1000 * 1000},
      {"GB", 1000 * 1000 * 1000},
      {"K", uint64_t{1} << 10},
      {"M", uint64_t{1} << 20},
      {"G", uint64_t{1} << 30},
  }};
  uint64_t unit = 1;
  // Suffixes are upper case only, and one is taken off only when something stands before it: a
  // lone K stays and is refused as a digit below.
  for (const auto& [suffix, size] : kSuffixes) {
    // In hexadecimal a B is a digit: 0x1B is 27, and 0x1KB a kilobyte.
    if (rest.ends_with(suffix) && rest.size() > suffix.size()) {
      unit = size;
      rest.remove_suffix(suffix.size());
      break;
    }
  }
  // Catches an empty text, a lone - and a bare 0x, which the loop below would let through as 0.
  if (rest.empty()) throw BadOffset(text, kForms);
  uint64_t value = 0;
  // The limit is the signed one, so the magnitude fits an int64_t with either sign.
  constexpr uint64_t kMost = std::numeric_limits<int64_t>::max();
  for (const char c : rest) {
    // A character that is no digit in this base becomes `base` itself, which the next check
    // refuses: in decimal, f gives 10.
    const unsigned digit = c >= '0' && c <= '9'                 ? unsigned(c - '0')
                           : base == 16 && c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                           : base == 16 && c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                                                : base;
    if (digit >= base) throw BadOffset(text, kForms);
    // Tested before the multiplication, so value cannot wrap. After 922337203685477580 a last
    // digit 7 gives exactly kMost and passes; with 8 the quotient drops to 922337203685477579 and
    // the text is refused.
    if (value > (kMost - digit) / base) throw BadOffset(text, "too large");
    value = value * base + digit;
  }
  // The same guard for the unit: with G, kMost / unit is 8589934591, so 8589934592G, which would
  // be 2 to the power 63, is refused.
  if (value > kMost / unit) throw BadOffset(text, "too large");
  offset.bytes = value * unit;
  return offset;
}

Options ParseOptions(std::span<const std::string_view> arguments) {
  Options options;
  bool only_files = false;
  bool skip_follows = false;
  for (const std::string_view argument : arguments) {
    // Stands before every other test, so the word after -s is its offset even when it begins with
    // a dash: -s -572 works, and -s --help is a bad offset.
    if (skip_follows) {
      options.skip = ParseOffset(argument);
      skip_follows = false;
      continue;
    }
    // A lone - is a FILE, not an option. After -- every word ends up here, so a second one is
    // refused whatever it begins with.
    if (only_files || !argument.starts_with("-") || argument == "-") {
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
    // Words before this one have already been checked and may have thrown; words after it are not
    // looked at.
    if (argument == "--help" || argument == "-h") {
      options.action = Options::Action::kHelp;
      return options;
    }
    if (argument == "--version" || argument == "-V") {
      options.action = Options::Action::kVersion;
      return options;
    }
    if (argument == "-s") {
      skip_follows = true;
    } else if (argument.starts_with("-s") && !argument.starts_with("--")) {
      // The offset is in the same word, as in -s100 or -s-572.
      options.skip = ParseOffset(argument.substr(2));
    } else if (argument.starts_with(kSkipOption)) {
      options.skip = ParseOffset(argument.substr(kSkipOption.size()));
    } else if (argument.starts_with(kDisplayOption)) {
      options.display = ParseDisplay(argument.substr(kDisplayOption.size()));
    } else if (argument.starts_with(kScreenshotsOption)) {
      const std::string_view directory = argument.substr(kScreenshotsOption.size());
      // An empty path would still set the optional, and so count as a request for screenshots.
      if (directory.empty()) throw CommandLineError("kelto: --screenshots needs a directory");
      options.screenshots = std::filesystem::path(directory);
    } else if (argument.starts_with(kPrinterOption)) {
      const std::string_view printer = argument.substr(kPrinterOption.size());
      if (printer.empty()) throw CommandLineError("kelto: --printer needs a file or device");
      options.printer = std::filesystem::path(printer);
    } else if (argument == "--display" || argument == "--screenshots" || argument == "--printer" ||
               argument == "--skip") {
      // These four take a value only after an equals sign, not from the next word; the example
      // completes the message, as in --printer=PATH.
      const std::string_view example = argument == "--display"       ? Displays().back().name
                                       : argument == "--screenshots" ? "DIR"
                                       : argument == "--skip"        ? "OFFSET"
                                                                     : "PATH";
      throw CommandLineError("kelto: option " + ShellQuoted(argument) + " needs a value, as in " +
                             std::string(argument) + "=" + std::string(example));
    } else {
      throw CommandLineError("kelto: unrecognized option " + ShellQuoted(argument));
    }
  }
  // The arguments ended while -s still waited for its offset.
  if (skip_follows) throw CommandLineError("kelto: option '-s' needs a value, as in -s OFFSET");
  return options;
}

// Puts one line for each entry of Displays() between two fixed texts, so the list of displays
// follows the table.
std::string UsageText() {
  std::string text =
      "Usage: kelto [OPTION]... [FILE]\n"
      "       kelto [OPTION]... -        (the data from standard input)\n"
      "Shows the raw bytes of a file as a picture of their bits, one block of 572 bytes a "
      "page.\n"
      "561 of a block's 572 bytes can be seen: its first 11 are drawn and then covered\n"
      "by the next 11, which land on the same rows.\n"
      "It asks for the file name; a file named standard.nam must be in the current "
      "directory.\n"
      "\n";
  for (const Display& display : Displays()) {
    std::string option = "  --display=" + std::string(display.name);
    // Pads to the help column but leaves at least one blank: "  --display=none" has 16 characters
    // and gets 6 more, while a name of ten letters or more pushes its help to the right.
    option.resize(std::max(option.size() + 1, kUsageColumn), ' ');
    text += option + std::string(display.usage) + "\n";
  }
  // The columns here are typed by hand and must be changed together with kUsageColumn.
  return text +
         "                      Default: window when a graphical display is there, else\n"
         "                      terminal when there is a terminal, else none; none too when\n"
         "                      standard input and output are both redirected (unless\n"
         "                      FILE is -, whose standard input is the data).\n"
         "  --screenshots=DIR   write the screen as 640 x 350 PNG files: DIR/page-NN.png when\n"
         "                      page NN waits for its key, DIR/exit.png with the last screen\n"
         "  --printer=PATH      where the echo of Ctrl+PrtSc goes (the PC's printer, LPT1): a\n"
         "                      device is written, a file appended to (made when missing);\n"
         "                      default /dev/lp0\n"
         "  -s, --skip=OFFSET   show the file from byte OFFSET on (as xxd -s): decimal or 0x\n"
         "                      hex, with K, M, G (KiB, MiB, GiB) or KB, MB, GB (powers of\n"
         "                      1000); negative counts from the end of a regular file. The\n"
         "                      58 pages, the blanks past the end and the reading of the\n"
         "                      file again at every page hold from there on.\n"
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
         "FILE - is standard input, read once and no further than a viewing shows (the skip,\n"
         "then 33,176 bytes); its DOS name, typed at the prompt, is C:\\DEV\\STDIN. The keys\n"
         "then come from the window or the terminal (/dev/tty), never from the data.\n"
         "The title of the window or terminal says the file, the page and the bytes shown.\n"
         "Examples:\n"
         "  kelto --skip=1M big.iso             the bytes from 1,048,576 on\n"
         "  kelto -s 0x7c00 disk.img            the bytes from 31,744 on\n"
         "  kelto --skip=-572 log.bin           the last 572 bytes, on page 1\n"
         "  head -c 4096 /dev/urandom | kelto -\n"
         "\n"
         "In a terminal, Ctrl+^ (Ctrl+6) is Ctrl+Break and Ctrl+_ (Ctrl+/) is Ctrl+Num Lock,\n"
         "the keys that most terminals cannot send.\n"
         "\n"
         "With standard input redirected, the name and the page keys are read from it; with\n"
         "standard output redirected, the texts are written to it as lines ending in CR LF.\n"
         "Exit status: 0 for every end of a viewing (closing the window too); 1 when the\n"
         "display is lost, a module cannot be loaded or standard output cannot be written\n"
         "(a full disk); 2 for a bad command line or OFFSET, a refused FILE, - or --printer,\n"
         "a working directory too deep for DOS or a display that cannot be had; 128+N\n"
         "after signal N (SIGTERM, SIGHUP); 255 when the run time cannot start.\n"
         "After an error report, or an \"End of File!!\" before the first page, the reason\n"
         "is written on standard error.\n";
}

}  // namespace kelto
