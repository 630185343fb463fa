#include "host/missing_library.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kelto {

std::optional<MissingLibrary> FindMissingLibrary(std::string_view loader_reason,
                                                 std::string_view package_list) {
  // "LIBRARY: cannot open shared object file: " and the text of ENOENT, both in the language of
  // the process's messages.
  const std::string not_found = std::string(": ") + std::strerror(ENOENT);
  if (!loader_reason.ends_with(not_found)) return std::nullopt;
  const size_t colon = loader_reason.find(": ");
  if (colon == 0 || colon + not_found.size() >= loader_reason.size()) return std::nullopt;
  std::string_view library = loader_reason.substr(0, colon);
  // A library asked for by its path is named by its file name in the list.
  if (const size_t slash = library.rfind('/'); slash != std::string_view::npos) {
    library.remove_prefix(slash + 1);
  }
  MissingLibrary missing{std::string(library), {}};
  std::istringstream lines{std::string(package_list)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    if (words >> name && name == missing.library) {
      words >> missing.package;
      break;
    }
  }
  return missing;
}

std::string ReadPackageList(const std::filesystem::path& module) {
  std::filesystem::path list = module;
  list.replace_extension(".packages");
  std::ifstream file(list);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string NeedsText(const MissingLibrary& missing) {
  if (missing.package.empty()) return "it needs " + missing.library + ", which is not installed";
  return "it needs the package " + missing.package + " (" + missing.library + " is missing)";
}

}  // namespace kelto
