#include "host/missing_library.h"

#include <fstream>
#include <iterator>

namespace kelto {
namespace {

// What the loader says of a library that it found nowhere on its search path.
constexpr std::string_view kNotFound =
    ": cannot open shared object file: No such file or directory";

std::string_view FirstWord(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  text.remove_prefix(start);
  return text.substr(0, text.find_first_of(" \t"));
}

}  // namespace

std::optional<MissingLibrary> FindMissingLibrary(std::string_view loader_reason,
                                                 std::string_view package_list) {
  if (!loader_reason.ends_with(kNotFound)) return std::nullopt;
  std::string_view library = loader_reason.substr(0, loader_reason.size() - kNotFound.size());
  // A library asked for by its path is named by its file name in the list.
  if (const size_t slash = library.rfind('/'); slash != std::string_view::npos) {
    library.remove_prefix(slash + 1);
  }
  if (library.empty()) return std::nullopt;
  MissingLibrary missing{std::string(library), {}};
  while (!package_list.empty()) {
    const size_t end = package_list.find('\n');
    std::string_view line = package_list.substr(0, end);
    package_list =
        end == std::string_view::npos ? std::string_view() : package_list.substr(end + 1);
    const std::string_view name = FirstWord(line);
    if (name != library) continue;
    line.remove_prefix(line.find(name) + name.size());
    missing.package = FirstWord(line);
    break;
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
