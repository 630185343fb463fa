// Shapes a typed file name into the full DOS path that the open is given: the drive, the
// current directory, upper case, the 8.3 rules and the bad characters. A pure function of the
// drive, the current directories and the name; mapping the path onto the host is a later step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelto {

// The longest full path the open accepts.
inline constexpr size_t kMaxFullPathLength = 129;

struct ShapedPath {
  // What DOS is handed and the file record keeps: letters upper-cased, "C:\DIR\NAME.EXT".
  std::string full_path;
  // The same path with the letters of the typed name left as typed (the current directory is
  // the same in both), so that a missing file can be created under the name the user typed.
  std::string typed_case;
};

// The current directory of a drive as DOS reports it: without drive and leading backslash
// ("" for the root), or nothing when there is no such drive.
using CurrentDirectoryOf = std::function<std::optional<std::string>(char drive)>;

// Raises 64 "Bad file name" for a bad character, a bad use of dots, a path above the root or
// one longer than kMaxFullPathLength, and 68 "Device unavailable" when the current directory of
// the drive is needed and cannot be read. `name` is not empty.
ShapedPath ShapePath(std::string_view name, char current_drive,
                     const CurrentDirectoryOf& current_directory);

// The eleven characters that no component of a typed path may hold, and the control codes.
bool IsRefusedByShaping(char c);

// Whether an asterisk or a question mark stands in the last component of a shaped path.
bool LastComponentHasWildcard(std::string_view full_path);

}  // namespace kelto
