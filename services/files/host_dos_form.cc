#include "services/files/host_dos_form.h"

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <string_view>

#include "services/files/dos_names.h"

namespace kelto {

std::optional<std::vector<std::string>> ListDirectory(const std::string& directory) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(listing);
  return names;
}

std::string DosFormOf(const std::string& host_path) {
  std::string form;
  std::string directory = "/";
  size_t start = 0;
  while (start < host_path.size()) {
    size_t end = host_path.find('/', start);
    if (end == std::string::npos) end = host_path.size();
    if (end > start) {
      const std::string entry = host_path.substr(start, end - start);
      const std::vector<std::string> names =
          ListDirectory(directory).value_or(std::vector<std::string>{entry});
      if (!form.empty()) form += '\\';
      form += ShortNameOf(names, entry);
      if (directory.back() != '/') directory += '/';
      directory += entry;
    }
    start = end + 1;
  }
  return form;
}

std::optional<WorkingDirectory> ReadWorkingDirectory() {
  std::array<char, PATH_MAX> buffer;
  if (getcwd(buffer.data(), buffer.size()) == nullptr || buffer[0] != '/') return std::nullopt;
  WorkingDirectory working{buffer.data(), ""};
  working.dos_form = DosFormOf(working.host_path);
  return working;
}

}  // namespace kelto
