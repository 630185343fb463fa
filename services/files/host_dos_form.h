// Host paths in their DOS form: each component by the name through which the DOS drive reaches
// it in its directory (its alias, or a valid name in upper case), and the working directory,
// which stands for the current directory of drive C:.
#pragma once

#include <optional>
#include <string>

namespace kelto {

class HostDirectories;

// A DOS current directory holds at most this many characters, its leading backslash included.
inline constexpr size_t kMaxCurrentDirectoryLength = 64;

struct WorkingDirectory {
  std::string host_path;  // absolute, as the host gives it
  // As DOS function 47h gives it: without drive and leading backslash, "" for the root.
  std::string dos_form;

  // Whether the DOS form fits a DOS current directory.
  bool FitsDos() const { return 1 + dos_form.size() <= kMaxCurrentDirectoryLength; }
};

// The DOS form of an absolute host path without "." and ".." components, components joined by
// backslashes, without a leading one. A directory that cannot be listed names its entry as if
// it held that entry alone.
std::string DosFormOf(const HostDirectories& directories, const std::string& host_path);

// The working directory of `directories`; nothing when the host cannot tell it. Its DOS form
// gives every valid name in upper case, even where another entry differing only in case would
// take that form in a lookup.
std::optional<WorkingDirectory> ReadWorkingDirectory(const HostDirectories& directories);

}  // namespace kelto
