// The command line: which display shows the screen, where screenshots and the printer echo
// go, --help and --version, and a FILE whose name is typed at the prompt (or "-", standard
// input), from the byte that --skip names. None of it changes
// what the program does. Only the words are read here; what they name is looked at later.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/kit/displays.h"
#include "services/files/skipping_dos_drive.h"

namespace kelto {

struct Options {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  const Display* display = nullptr;  // from the table of displays; none: chosen at start
  std::optional<std::filesystem::path> screenshots;
  std::optional<std::filesystem::path> printer;  // absent: the first parallel printer
  std::optional<std::string> file;               // the FILE argument, as given
  ByteOffset skip;                               // --skip, -s: where the viewing starts

  // FILE is "-": the data comes from standard input.
  bool ViewsStandardInput() const { return file && *file == "-"; }
};

// A command line that cannot be run; its message is the whole line for standard error.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An OFFSET of --skip: decimal or 0x hexadecimal, a suffix K, M or G (KiB, MiB, GiB) or KB, MB
// or GB (powers of 1000), a leading "-" counting from the end. CommandLineError when it is none.
ByteOffset ParseOffset(std::string_view text);

// The arguments after the program's name. --help and --version (-h, -V) end the parse where
// they stand; after "--" an argument is FILE even when it begins with "-". At most one FILE.
Options ParseOptions(std::span<const std::string_view> arguments);

// What --help shows.
std::string UsageText();

}  // namespace kelto
