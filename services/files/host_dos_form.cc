#include "services/files/host_dos_form.h"

#include <string_view>
#include <vector>

#include "services/files/dos_names.h"
#include "services/files/host_directories.h"

namespace kelto {
namespace {

// A directory is listed only for a name that needs the other names beside it: an alias
// always does; a valid name does only where `list_for_valid_names` asks for the name through
// which a lookup reaches it.
std::string DosFormOf(const HostDirectories& directories, const std::string& host_path,
                      bool list_for_valid_names) {
  std::string form;
  std::string directory = "/";
  size_t start = 0;
  while (start < host_path.size()) {
    size_t end = host_path.find('/', start);
    if (end == std::string::npos) end = host_path.size();
    if (end > start) {
      const std::string entry = host_path.substr(start, end - start);
      if (!form.empty()) form += '\\';
      if (!list_for_valid_names && IsValidDosName(entry)) {
        for (const char c : entry) form += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      } else {
        const std::vector<std::string> names =
            directories.List(directory).value_or(std::vector<std::string>{entry});
        form += ShortNameOf(names, entry);
      }
      if (directory.back() != '/') directory += '/';
      directory += entry;
    }
    start = end + 1;
  }
  return form;
}

}  // namespace

std::string DosFormOf(const HostDirectories& directories, const std::string& host_path) {
  return DosFormOf(directories, host_path, true);
}

std::optional<WorkingDirectory> ReadWorkingDirectory(const HostDirectories& directories) {
  std::optional<std::string> path = directories.WorkingDirectoryPath();
  if (!path || path->empty() || path->front() != '/') return std::nullopt;
  WorkingDirectory working{std::move(*path), ""};
  // The drive reaches the current directory from the working directory itself, never through
  // a lookup: its form has only to name it, by its aliases and its valid names in upper case.
  // So the directories of a path of valid names need not be listed at every start.
  working.dos_form = DosFormOf(directories, working.host_path, false);
  return working;
}

}  // namespace kelto
